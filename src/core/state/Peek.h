// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <tuple>
#include <variant>

#include <QString>

// A short alert beside the closed notch. Each kind has a payload type of its
// own, so code that handles peeks kind by kind (std::visit) names every kind
// or does not build. Two peeks are equal when they are the same kind with
// equal payloads.
struct Peek {
    struct Volume {
        float level = 0;
        bool muted = false;
        friend bool operator==(const Volume&, const Volume&) = default;
    };
    struct Battery {
        int percent = 0;
        bool pluggedIn = false;
        friend bool operator==(const Battery&, const Battery&) = default;
    };
    struct LowBattery {
        int percent = 0;
        friend bool operator==(const LowBattery&, const LowBattery&) = default;
    };
    struct CapsLock {
        bool on = false;
        friend bool operator==(const CapsLock&, const CapsLock&) = default;
    };
    struct Device {
        QString name;
        friend bool operator==(const Device&, const Device&) = default;
    };
    struct Meeting {
        QString title;
        // When it starts, as the row says it ("In 5 min", "Now").
        QString text;
        friend bool operator==(const Meeting&, const Meeting&) = default;
    };
    struct Focus {
        bool breakBegins = false;
        friend bool operator==(const Focus&, const Focus&) = default;
    };
    struct Download {
        QString fileName;
        friend bool operator==(const Download&, const Download&) = default;
    };
    struct Updated {
        QString version;
        friend bool operator==(const Updated&, const Updated&) = default;
    };
    struct Track {
        friend bool operator==(const Track&, const Track&) = default;
    };
    struct TimerDone {
        friend bool operator==(const TimerDone&, const TimerDone&) = default;
    };
    struct KeysBack {
        friend bool operator==(const KeysBack&, const KeysBack&) = default;
    };
    // The first start's hint that resting the pointer on the notch opens it.
    struct PointerHint {
        friend bool operator==(const PointerHint&, const PointerHint&) = default;
    };
    // A short message of the user's own, from a shortcut or a script.
    struct Message {
        QString text;
        QString symbol;
        friend bool operator==(const Message&, const Message&) = default;
    };

    using Payload = std::variant<Volume, Battery, LowBattery, CapsLock, Device, Meeting, Focus, Download,
                                 Updated, Track, TimerDone, KeysBack, PointerHint, Message>;
    Payload payload;

    static Peek volume(float level, bool muted) { return {Volume{level, muted}}; }
    static Peek battery(int percent, bool pluggedIn) { return {Battery{percent, pluggedIn}}; }
    static Peek lowBattery(int percent) { return {LowBattery{percent}}; }
    static Peek capsLock(bool on) { return {CapsLock{on}}; }
    static Peek device(const QString& name) { return {Device{name}}; }
    static Peek meeting(const QString& title, const QString& text) { return {Meeting{title, text}}; }
    static Peek focus(bool breakBegins) { return {Focus{breakBegins}}; }
    static Peek download(const QString& fileName) { return {Download{fileName}}; }
    static Peek updated(const QString& version) { return {Updated{version}}; }
    static Peek track() { return {Track{}}; }
    static Peek timerDone() { return {TimerDone{}}; }
    static Peek keysBack() { return {KeysBack{}}; }
    static Peek pointerHint() { return {PointerHint{}}; }
    static Peek message(const QString& text, const QString& symbol) { return {Message{text, symbol}}; }

    template <typename Kind> bool is() const { return std::holds_alternative<Kind>(payload); }

    // Side peeks sit on both sides of the notch at its own height; row peeks
    // add a line of text under it.
    enum class Place { side, row };
    // Whether a peek still shows while the notch is quiet.
    enum class WhenQuiet { dropped, shown };
    struct Rules {
        // How long it shows, unless whoever raises it names a length.
        double seconds = 0;
        Place place = Place::row;
        WhenQuiet whenQuiet = WhenQuiet::dropped;
    };
    template <typename Kind> struct Row : Rules {};
    // One row per kind; a kind without its row does not build.
    static constexpr std::tuple table{
        Row<Volume>{{1.6, Place::side, WhenQuiet::dropped}},
        Row<Battery>{{3, Place::side, WhenQuiet::dropped}},
        Row<LowBattery>{{5, Place::side, WhenQuiet::shown}},
        Row<CapsLock>{{1.8, Place::side, WhenQuiet::dropped}},
        Row<Device>{{3, Place::row, WhenQuiet::dropped}},
        Row<Meeting>{{8, Place::row, WhenQuiet::shown}},
        Row<Focus>{{6, Place::row, WhenQuiet::shown}},
        Row<Download>{{4, Place::row, WhenQuiet::dropped}},
        Row<Updated>{{5, Place::row, WhenQuiet::shown}},
        Row<Track>{{3, Place::row, WhenQuiet::dropped}},
        Row<TimerDone>{{6, Place::row, WhenQuiet::shown}},
        Row<KeysBack>{{2.5, Place::row, WhenQuiet::shown}},
        Row<PointerHint>{{6, Place::row, WhenQuiet::dropped}},
        Row<Message>{{3, Place::row, WhenQuiet::dropped}},
    };

    Rules rules() const {
        return std::visit(
            [](const auto& kind) -> Rules { return std::get<Row<std::decay_t<decltype(kind)>>>(table); },
            payload);
    }
    bool isSide() const { return rules().place == Place::side; }
    bool isRow() const { return rules().place == Place::row; }
    bool isQuietExempt() const { return rules().whenQuiet == WhenQuiet::shown; }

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

// Calls the overload for the value's type: for a visit that must name each kind.
template <typename... Overloads> struct Overloaded : Overloads... { using Overloads::operator()...; };
template <typename... Overloads> Overloaded(Overloads...) -> Overloaded<Overloads...>;
