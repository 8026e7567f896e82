// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/X11WindowSystem.h"
#include "ui/panel/NotchPanel.h"

#include <cstdio>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>
#include <QSocketNotifier>

#include <unistd.h>

// The notch's panel with nothing in it but a text field at the top centre,
// for the window-manager tests: it says on standard output when it is ready
// and what the field holds, and gives the keyboard back on "release".
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    X11WindowSystem windowSystem;
    NotchPanel panel(windowSystem);

    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    field->setGeometry(300, 4, 200, 24);
    panel.setContent(content);
    panel.moveTo(QRectF(356, 0, 800, 340));
    QPainterPath outline;
    outline.addRect(290, 0, 220, 32);
    panel.setOutline(outline);
    panel.setInputArea(QRectF(290, 0, 220, 32));

    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QApplication::quit();
            return;
        }
        if (std::string(buffer, std::size_t(count)).find("release") != std::string::npos) {
            panel.acceptFocus(false);
            std::printf("released\n");
            std::fflush(stdout);
        }
    });

    panel.showPanel();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
