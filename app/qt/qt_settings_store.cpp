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
  // Nonzero is true, whether a number (as we write it) or a word.
  settings.findAllComms = store.value(kFindAllComms, false).toBool();
  settings.verboseLog = store.value(kVerboseLog, false).toBool();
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
