// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPainterPath>

class Models;
class NotchPanel;
class NotchPlacement;
class PointerController;
class QScreen;
class QWidget;
class Updater;
struct PlatformServices;

// The notch's window and everything that decides where it is and when it
// reacts: the panel with its root view, the placement on a screen and the
// pointer logic, with the platform's pointer, keyboard and window sources.
class NotchShell final : public QObject {
    Q_OBJECT

public:
    NotchShell(Models& models, PlatformServices& platform, Updater& updater);
    ~NotchShell() override;

    // Creates the panel and puts the root view, with the open card, in it.
    void build();
    // Chooses the screen, measures the notch and moves the panel there.
    void place();
    void show();
    // Starts following the pointer and the keyboard.
    void followPointer();
    // Places the panel again whenever screens come, go or change.
    void observeScreens();

    NotchPanel& panel() { return *m_panel; }
    PointerController& pointer() { return *m_pointer; }
    const NotchPlacement& placement() const { return *m_placement; }

private:
    template <typename View> void host(View* view);
    void outlineChanged();
    bool hidden() const;
    void updateInputArea();
    void watchScreen(QScreen* screen);
    void placeSoon();
    void holdFocus(bool held);

    Models& m_models;
    PlatformServices& m_platform;
    Updater& m_updater;
    std::unique_ptr<NotchPlacement> m_placement;
    std::unique_ptr<NotchPanel> m_panel;
    std::unique_ptr<PointerController> m_pointer;
    std::function<QPainterPath()> m_currentOutline;
    std::function<QRectF()> m_currentShadow;
    std::function<void(bool)> m_conceal;
    bool m_placePending = false;
    // The window that had the keyboard focus before a card held open took it.
    std::optional<std::uintptr_t> m_focusReturn;
};
