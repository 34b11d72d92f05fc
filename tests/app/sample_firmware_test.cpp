// The sample firmware files the package installs: each file's name says the
// model and version its firmware identifies as, and each updates a simulated
// instrument of that model from the version it runs.
#include <string>

#include "app/messages.h"
#include "firmware/firmware_generator.h"
#include "model/instrument_model.h"
#include "tests/app/update_fixture.h"

namespace vorobsl {

void PrintTo(const SampleFirmware& sample, std::ostream* out);
void PrintTo(const SampleFirmware& sample, std::ostream* out) {
  *out << sample.fileName;
}

namespace {

class SampleFirmwareTest : public UpdateTest,
                           public ::testing::WithParamInterface<SampleFirmware> {};

TEST_P(SampleFirmwareTest, UpdatesItsModelToTheVersionItsNameSays) {
  const SampleFirmware& sample = GetParam();
  const std::string path = dir_.File(sample.fileName);
  testing::WriteFileBytes(path, SampleTiTxt(sample));
  ASSERT_EQ(updater_.LoadFirmwareFile(path), std::nullopt);
  const InstrumentModelRow& model = InstrumentModelAt(host_.modelIndex);
  EXPECT_EQ(std::string(model.code) + " " + VersionText(static_cast<uint32_t>(host_.version)),
            sample.identity);
  Connect(MakeInstrument(model.name));
  ExpectUpdatedTo(sample.identity);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SampleFirmwareTest, ::testing::ValuesIn(kSampleFirmware),
                         [](const ::testing::TestParamInfo<SampleFirmware>& param) {
                           std::string name = param.param.fileName;
                           name = name.substr(0, name.find('-'));
                           return name;
                         });

}  // namespace
}  // namespace vorobsl
