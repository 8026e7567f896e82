#include "core/state/SettingsTable.h"

#include "core/state/NotchState.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/IniSettingsStore.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The keys and registered defaults the settings file has always used, written
// out here rather than taken from the table, so a mistyped or dropped key in the
// table fails instead of agreeing with itself. An invalid default means none is
// registered.
const struct {
    const char* key;
    QVariant registeredDefault;
} expected[] = {
    {"hoverOpens", true},      {"haptics", true},
    {"rememberTab", false},    {"showMenuIcon", true},
    {"showMusic", true},       {"lyricsOn", false},
    {"lyricsBelow", false},    {"artColor", true},
    {"showVolume", true},      {"showPower", true},
    {"showDevices", true},     {"showCapsLock", true},
    {"timerSound", true},      {"accentName", QStringLiteral("Amber")},
    {"lockScreenMusic", true}, {"meetingAlerts", true},
    {"downloadAlerts", false}, {"quietFullScreen", true},
    {"notes", QVariant()},
};

// A value other than the default, of the setting's type.
QVariant otherValue(const char* key, const QVariant& registeredDefault) {
    if (registeredDefault.typeId() == QMetaType::Bool)
        return !registeredDefault.toBool();
    return QStringLiteral("%1 = [changed]\nsecond line").arg(QLatin1String(key));
}

TEST(SettingsTableTest, HoldsEveryKeyInRegistrationOrder) {
    QStringList keys;
    for (const Settings::Definition& setting : Settings::table)
        keys << setting.keyName();
    QStringList wanted;
    for (const auto& row : expected)
        wanted << QLatin1String(row.key);
    EXPECT_EQ(keys, wanted);
}

TEST(SettingsTableTest, EverySettingRoundTripsThroughItsPropertyAndKey) {
    ManualScheduler scheduler;
    for (const auto& row : expected) {
        SCOPED_TRACE(row.key);
        QTemporaryDir dir;
        const QString file = dir.filePath("tobrin.conf");
        const QVariant chosen = otherValue(row.key, row.registeredDefault);
        {
            IniSettingsStore store(file);
            NotchState state(store, scheduler);
            const QVariant initial =
                row.registeredDefault.isValid() ? row.registeredDefault : QVariant(QString());
            EXPECT_EQ(state.property(row.key), initial) << "a first launch reads the registered default";

            const int found = NotchState::staticMetaObject.indexOfProperty(row.key);
            ASSERT_GE(found, 0) << "no property drives this key";
            QSignalSpy changed(&state, NotchState::staticMetaObject.property(found).notifySignal());
            ASSERT_TRUE(state.setProperty(row.key, chosen));
            EXPECT_EQ(state.property(row.key), chosen);
            ASSERT_EQ(changed.count(), 1) << "a change is announced once";
            EXPECT_EQ(changed.at(0).at(0), chosen);
        }

        IniSettingsStore fresh(file);
        const std::optional<QVariant> stored = fresh.value(QLatin1String(row.key));
        ASSERT_TRUE(stored) << "nothing stored under the key";
        EXPECT_EQ(stored->toString(), chosen.toString());
        NotchState restarted(fresh, scheduler);
        EXPECT_EQ(restarted.property(row.key), chosen) << "a restart reads the chosen value";
    }
}

} // namespace
