#include "app/qt/qt_settings_store.h"

#include <QSettings>

namespace vorobsl {

namespace {

constexpr const char* kFindAllComms = "FindAllComms";
constexpr const char* kVerboseLog = "VerboseLog";
constexpr const char* kCommPort = "CommPort";

}  // namespace

StoredSettings QtSettingsStore::Read() {
  const QSettings store(kSettingsOrganization, kSettingsApplication);
  StoredSettings settings;
  // An INI file holds text: read as the registry's text is on Windows.
  settings.findAllComms = StoredFlagText(store.value(kFindAllComms).toString().toStdString());
  settings.verboseLog = StoredFlagText(store.value(kVerboseLog).toString().toStdString());
  if (store.contains(kCommPort))
    settings.commPort = store.value(kCommPort).toString().toStdString();
  return settings;
}

bool QtSettingsStore::Write(const StoredSettings& settings) {
  QSettings store(kSettingsOrganization, kSettingsApplication);
  // Numbers, so the registry holds them as 32-bit values.
  store.setValue(kFindAllComms, settings.findAllComms ? 1 : 0);
  store.setValue(kVerboseLog, settings.verboseLog ? 1 : 0);
  store.setValue(kCommPort, QString::fromStdString(settings.commPort.value_or("")));
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace vorobsl
