#include "platform/Profile.h"

#include <QSettings>
#include <QString>

#include <atomic>

namespace platform {
namespace {

QSettings OpenProfile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kProfileOrganization, kProfileApplication);
}

QString Key(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
}

std::atomic<std::uint64_t>& Generation()
{
    static std::atomic<std::uint64_t> generation{1};
    return generation;
}

bool Written(QSettings& settings)
{
    Generation().fetch_add(1);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const QVariant value = OpenProfile().value(Key(section, entry));
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isValid() && ok ? number : defaultValue;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    QSettings settings = OpenProfile();
    settings.setValue(Key(section, entry), value);
    return Written(settings);
}

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue)
{
    const QVariant value = OpenProfile().value(Key(section, entry));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    QSettings settings = OpenProfile();
    settings.setValue(Key(section, entry), QString::fromStdString(value));
    return Written(settings);
}

bool WriteProfileValues(const std::string& section, const std::vector<ProfileValue>& values)
{
    if (values.empty())
        return true;
    QSettings settings = OpenProfile();
    for (const ProfileValue& value : values) {
        if (const int* number = std::get_if<int>(&value.value))
            settings.setValue(Key(section, value.entry), *number);
        else
            settings.setValue(Key(section, value.entry), QString::fromStdString(std::get<std::string>(value.value)));
    }
    return Written(settings);
}

std::uint64_t ProfileGeneration()
{
    return Generation().load();
}

void SetProfileFolder(const std::string& folder)
{
    Generation().fetch_add(1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
}

} // namespace platform
