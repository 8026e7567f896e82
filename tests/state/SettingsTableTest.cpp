// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/SettingsTable.h"

#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/IniSettingsStore.h"

#include <algorithm>

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The keys and registered defaults that released versions have written, kept
// here rather than taken from the table, so that a renamed or dropped key, or a
// changed default, fails instead of agreeing with itself. A new setting needs
// no line here: the round trip below covers every line of the table. An
// invalid default means none is registered.
const struct {
    const char* key;
    QVariant registeredDefault;
} released[] = {
    {"hoverOpens", true},      {"haptics", true},
    {"rememberTab", false},    {"showMenuIcon", true},
    {"showMusic", true},       {"lyricsOn", false},
    {"lyricsBelow", false},    {"artColor", true},
    {"showVolume", true},      {"showPower", true},
    {"showDevices", true},     {"showCapsLock", true},
    {"timerSound", true},      {"accentName", QStringLiteral("Amber")},
    {"lockScreenMusic", true}, {"meetingAlerts", true},
    {"downloadAlerts", false}, {"quietFullScreen", true},
    {"notes", QVariant()},     {"notchPlacement", QStringLiteral("belowPanel")},
    {"calendarAccess", false}, {"calendarPaths", QVariant()},
    {"autoUpdate", true},      {"lastRunVersion", QVariant()},
};

// A value other than the default, of the setting's type.
QVariant otherValue(const char* key, const QVariant& registeredDefault) {
    if (registeredDefault.typeId() == QMetaType::Bool)
        return !registeredDefault.toBool();
    // A setting with a fixed set of values takes only those.
    if (QLatin1String(key) == QLatin1String("notchPlacement"))
        return QStringLiteral("topEdge");
    return QStringLiteral("%1 = [changed]\nsecond line").arg(QLatin1String(key));
}

TEST(SettingsTableTest, KeepsEveryReleasedKeyWithItsDefault) {
    for (const auto& row : released) {
        SCOPED_TRACE(row.key);
        const auto found = std::find_if(Settings::table.begin(), Settings::table.end(),
                                        [&row](const Settings::Definition& setting) {
                                            return setting.keyName() == QLatin1String(row.key);
                                        });
        ASSERT_NE(found, Settings::table.end()) << "a released key left the table";
        // A flag always registers a default, so equal defaults mean the same type too.
        EXPECT_EQ(found->registeredDefault(), row.registeredDefault);
    }
    QStringList keys;
    for (const Settings::Definition& setting : Settings::table)
        keys << setting.keyName();
    EXPECT_EQ(keys.removeDuplicates(), 0) << "each key once";
}

TEST(SettingsTableTest, EveryStateSettingRoundTripsThroughItsPropertyAndKey) {
    ManualScheduler scheduler;
    for (const Settings::Definition& setting : Settings::table) {
        if (setting.property.empty())
            continue;
        const QByteArray key = setting.keyName().toLatin1();
        SCOPED_TRACE(key.constData());
        ASSERT_EQ(setting.property, setting.key) << "the property carries the key's name";
        QTemporaryDir dir;
        const QString file = dir.filePath("tobrin.conf");
        const QVariant registeredDefault = setting.registeredDefault();
        const QVariant chosen = otherValue(key.constData(), setting.type == Settings::Type::flag
                                                                ? QVariant(registeredDefault.toBool())
                                                                : registeredDefault);
        {
            IniSettingsStore store(file);
            NotchState state(store, scheduler);
            const QVariant initial = registeredDefault.isValid() ? registeredDefault : QVariant(QString());
            EXPECT_EQ(state.property(key), initial) << "a first launch reads the registered default";

            const int found = NotchState::staticMetaObject.indexOfProperty(key);
            ASSERT_GE(found, 0) << "no property drives this key";
            QSignalSpy changed(&state, NotchState::staticMetaObject.property(found).notifySignal());
            ASSERT_TRUE(state.setProperty(key, chosen));
            EXPECT_EQ(state.property(key), chosen);
            ASSERT_EQ(changed.count(), 1) << "a change is announced once";
            EXPECT_EQ(changed.at(0).at(0), chosen);
            ASSERT_TRUE(state.setProperty(key, chosen));
            EXPECT_EQ(changed.count(), 1) << "setting the same value again announces nothing";
        }

        IniSettingsStore fresh(file);
        const std::optional<QVariant> stored = fresh.value(setting.keyName());
        ASSERT_TRUE(stored) << "nothing stored under the key";
        EXPECT_EQ(stored->toString(), chosen.toString());
        NotchState restarted(fresh, scheduler);
        EXPECT_EQ(restarted.property(key), chosen) << "a restart reads the chosen value";
    }
}

} // namespace
