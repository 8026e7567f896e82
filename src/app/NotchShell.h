#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPainterPath>

class Clock;
class EwmhActiveWindowInfo;
class Models;
class NotchPanel;
class NotchPlacement;
class PointerController;
class QScreen;
class QWidget;
class Scheduler;
class XcbPointerSource;
class XkbKeyboardState;

// The notch's window and everything that decides where it is and when it
// reacts: the panel with its root view, the placement on a screen and the
// pointer logic, with the X11 sources they read.
class NotchShell final : public QObject {
    Q_OBJECT

public:
    NotchShell(Models& models, Scheduler& scheduler, const Clock& clock);
    ~NotchShell() override;

    // Creates the panel and puts the root view, with the open card, in it.
    void build();
    // Chooses the screen, measures the notch and moves the panel there.
    void place();
    void show();
    void setUpMouse();
    // Places the panel again whenever screens come, go or change.
    void observeScreens();

    NotchPanel& panel() { return *m_panel; }
    PointerController& pointer() { return *m_pointer; }
    const NotchPlacement& placement() const { return *m_placement; }

private:
    template <typename View> void host(View* view);
    void outlineChanged();
    void updateInputArea(bool takesMouse);
    void watchScreen(QScreen* screen);
    void placeSoon();

    Models& m_models;
    Scheduler& m_scheduler;
    const Clock& m_clock;
    std::unique_ptr<XcbPointerSource> m_pointerSource;
    std::unique_ptr<XkbKeyboardState> m_keyboard;
    std::unique_ptr<EwmhActiveWindowInfo> m_windows;
    std::unique_ptr<NotchPlacement> m_placement;
    std::unique_ptr<NotchPanel> m_panel;
    std::unique_ptr<PointerController> m_pointer;
    std::function<QPainterPath()> m_currentOutline;
    bool m_placePending = false;
};
