// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>

// Start-up settings that main fills from the command line; each optional field stays empty unless
// its flag was given, and the plain fields keep the defaults shown here.
struct FakePlayerOptions {
    std::string nameSuffix = "fake";
    std::string identity = "Fake Player";
    std::string status = "Playing";
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<double> lengthSeconds;
    double positionSeconds = 0;
    bool noArt = false;
    std::optional<std::string> artUrl;
    bool readCommands = true;
};

// One MPRIS player on the session bus, driven by the commands of its standard input and reporting
// every call it receives on its standard output. See main.cpp for the command list.
class FakePlayer final {
public:
    explicit FakePlayer(FakePlayerOptions options);
    ~FakePlayer();
    // Copying is deleted, so two FakePlayer objects never hold the same raw m_bus connection
    // pointer.
    FakePlayer(const FakePlayer&) = delete;
    FakePlayer& operator=(const FakePlayer&) = delete;

    // Returns the process exit status, which main passes straight back as its own.
    int run();

private:
    enum class ArtistForm { List, Plain };
    enum class LengthForm { Int64, Double, Int32, Missing };
    enum class ArtMode { Generated, None, Url };

    // These callbacks are static so they match the plain C function pointer types that sd-bus
    // expects; the player object can reach them only through the void* userdata argument.
    static int onMethod(sd_bus_message* call, void* userdata, sd_bus_error* error);
    static int onRootMethod(sd_bus_message* call, void* userdata, sd_bus_error* error);
    static int getProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                           sd_bus_message* reply, void* userdata, sd_bus_error* error);
    static int setProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                           sd_bus_message* value, void* userdata, sd_bus_error* error);

    static const sd_bus_vtable* rootVtable();
    static const sd_bus_vtable* playerVtable();

    bool connect();
    void handleLine(std::string_view line);
    int appendMetadata(sd_bus_message* reply);
    int appendProperty(std::string_view property, sd_bus_message* reply);

    void setStatus(const std::string& status);
    void changeTrack(int track);
    // The announce flag separates a silent move, as the position command makes, from one that also
    // emits Seeked, as the seeked command makes.
    void setPosition(int64_t microseconds, bool announce);
    int64_t position() const;
    std::string trackId() const;
    std::string artworkUrl();
    void metadataChanged();
    void emitChanged(const char* interface, const char* property);
    void report(std::string_view line);
    void cleanUp();
    bool claimNames(int count);
    void floodStep();
    int floodTimeout() const;

    FakePlayerOptions m_options;
    sd_bus* m_bus = nullptr;
    std::string m_busName;
    std::string m_identity;
    std::string m_status;
    std::string m_loopStatus = "None";
    double m_rate = 1.0;
    double m_volume = 1.0;
    bool m_shuffle = false;

    int m_track = 1;
    std::string m_title;
    std::optional<std::string> m_titleBytes; // sent as a byte array; may be any bytes at all
    std::vector<std::string> m_artists;
    // Chooses how the artist key is encoded: List sends the names split at ";" as a string list,
    // and Plain sends one string, as set by artist and artist-string.
    ArtistForm m_artistForm = ArtistForm::List;
    std::string m_album;
    double m_lengthSeconds = 180;
    // Selects the D-Bus type used for mpris:length; Missing leaves the key out, as length-none
    // asks.
    LengthForm m_lengthForm = LengthForm::Int64;
    ArtMode m_artMode = ArtMode::Generated;
    std::string m_artUrl;
    int m_artSize = 0;

    // Position in microseconds, the unit MPRIS uses; m_positionAt is a steady_clock stamp kept
    // beside it, so jumps in the wall clock cannot disturb it.
    int64_t m_positionMicroseconds = 0;
    std::chrono::steady_clock::time_point m_positionAt;

    // Attacks: a stream of title changes at a fixed rate, and names claimed beside the first one.
    int m_floodLeft = 0;
    int m_floodCount = 0;
    std::string m_floodPrefix;
    std::chrono::steady_clock::duration m_floodInterval{};
    std::chrono::steady_clock::time_point m_floodNext;
    int m_extraNames = 0;

    std::string m_folder;
    // Set by hang and cleared by unhang; while it is set, incoming calls queue up unanswered.
    bool m_hung = false;
    bool m_quit = false;
};
