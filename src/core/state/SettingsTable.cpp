#include "SettingsTable.h"

namespace Settings {

QVariant Definition::registeredDefault() const {
    switch (type) {
    case Type::flag:
        return flagDefault;
    case Type::text:
        if (!textDefault)
            return {};
        return QStringView(*textDefault).toString();
    }
    return {};
}

} // namespace Settings
