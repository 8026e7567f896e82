#pragma once

#include <QString>

// A short alert beside the closed notch. Two peeks are equal when they are the
// same kind with equal payloads; the factories leave the unused payload fields
// at their defaults so that plain member-wise equality says exactly that.
struct Peek {
    enum class Kind {
        volume,
        battery,
        lowBattery,
        capsLock,
        device,
        meeting,
        focus,
        download,
        updated,
        track,
        timerDone,
        keysBack,
        // A short message of the user's own, from a shortcut or a script.
        message,
    };

    Kind kind = Kind::track;
    float level = 0;   // volume
    bool flag = false; // volume: muted; battery: plugged in; capsLock: on; focus: a break begins
    int percent = 0;   // battery, lowBattery
    QString text;      // device name, meeting title, download file name, updated version, message
    QString detail;    // meeting text, message symbol name

    static Peek volume(float level, bool muted) { return {Kind::volume, level, muted, 0, {}, {}}; }
    static Peek battery(int percent, bool pluggedIn) {
        return {Kind::battery, 0, pluggedIn, percent, {}, {}};
    }
    static Peek lowBattery(int percent) { return {Kind::lowBattery, 0, false, percent, {}, {}}; }
    static Peek capsLock(bool on) { return {Kind::capsLock, 0, on, 0, {}, {}}; }
    static Peek device(const QString& name) { return {Kind::device, 0, false, 0, name, {}}; }
    static Peek meeting(const QString& title, const QString& text) {
        return {Kind::meeting, 0, false, 0, title, text};
    }
    static Peek focus(bool breakBegins) { return {Kind::focus, 0, breakBegins, 0, {}, {}}; }
    static Peek download(const QString& fileName) { return {Kind::download, 0, false, 0, fileName, {}}; }
    static Peek updated(const QString& version) { return {Kind::updated, 0, false, 0, version, {}}; }
    static Peek track() { return {Kind::track, 0, false, 0, {}, {}}; }
    static Peek timerDone() { return {Kind::timerDone, 0, false, 0, {}, {}}; }
    static Peek keysBack() { return {Kind::keysBack, 0, false, 0, {}, {}}; }
    static Peek message(const QString& text, const QString& symbol) {
        return {Kind::message, 0, false, 0, text, symbol};
    }

    // Side peeks sit on both sides of the notch at its own height.
    bool isSide() const {
        return kind == Kind::volume || kind == Kind::battery || kind == Kind::lowBattery ||
               kind == Kind::capsLock;
    }
    // Row peeks add a line of text under the notch.
    bool isRow() const { return !isSide(); }
    // These still show while the notch is quiet.
    bool isQuietExempt() const {
        switch (kind) {
        case Kind::lowBattery:
        case Kind::meeting:
        case Kind::focus:
        case Kind::updated:
        case Kind::timerDone:
        case Kind::keysBack:
            return true;
        default:
            return false;
        }
    }

    friend bool operator==(const Peek&, const Peek&) = default;
};

// Which live activities the closed notch shows.
struct Live {
    bool music = false;
    bool timer = false;
    bool lyric = false;
    bool locked = false;

    friend bool operator==(const Live&, const Live&) = default;
};
