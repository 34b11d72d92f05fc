/*
 * Lists and probes Windows comm ports for the port-selection layer. List first asks the
 * device-setup API for present devices with the comm-port interface, collecting each one's
 * friendly name, location text and the instance IDs of it and its ancestors, and turns those
 * records into candidates with PortsFromDeviceSetup. Only when that yields no port does it read
 * the names under the registry's device map instead. Probe opens a name with Win32Port and closes
 * it at once, so the answer is Open's own code, kPortInUse for a port another program holds.
 * ProbeNames gives the fixed names tried one by one.
 */
#include "serial/win32_port_source.h"

// windows.h first: the device-setup and registry headers build on it.
#include <windows.h>

#include <cfgmgr32.h>
#include <devguid.h>
#include <initguid.h>
#include <setupapi.h>

#include <memory>

#include "serial/device_setup_ports.h"
#include "serial/win32_port.h"

namespace vorobsl {

namespace {

// GUID_DEVINTERFACE_COMPORT, spelled out: not every SDK's headers carry it.
DEFINE_GUID(kComPortInterface, 0x86E0D1E0L, 0x8089, 0x11D0, 0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30,
            0x1F, 0x73);

std::string DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA* device, DWORD property) {
  // The buffer is zeroed and the call may fill only 255 bytes, so the last byte stays a
  // terminator; a property that fails to read, or does not fit, comes back as an empty string.
  char text[256] = {};
  if (!SetupDiGetDeviceRegistryPropertyA(devices, device, property, nullptr,
                                         reinterpret_cast<BYTE*>(text), sizeof text - 1, nullptr)) {
    return "";
  }
  return text;
}

// The device's instance ID and its parent's, nearest first: which bus each came from.
std::vector<std::string> InstancePath(DEVINST device) {
  std::vector<std::string> path;
  // The walk stops after kUsbAdapterDepth levels, or sooner at a device whose ID or parent cannot
  // be read, so the path may hold fewer entries.
  for (size_t level = 0; level < kUsbAdapterDepth; ++level) {
    char id[MAX_DEVICE_ID_LEN] = {};
    if (CM_Get_Device_IDA(device, id, sizeof id - 1, 0) != CR_SUCCESS) break;
    path.emplace_back(id);
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS) break;
    device = parent;
  }
  return path;
}

// The comm-port devices present: how many, or the negated system error.
int ReadDeviceSetup(std::vector<DeviceSetupRecord>* records) {
  // DIGCF_PRESENT keeps only devices attached now, and DIGCF_DEVICEINTERFACE makes the GUID an
  // interface class rather than a setup class.
  const HDEVINFO devices = SetupDiGetClassDevsA(&kComPortInterface, nullptr, nullptr,
                                                DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (devices == INVALID_HANDLE_VALUE) return -static_cast<int>(GetLastError());
  int result = 0;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    // The end of the list (ERROR_NO_MORE_ITEMS), or any failure to go on, ends it.
    if (!SetupDiEnumDeviceInterfaces(devices, nullptr, &kComPortInterface, index, &interfaceData)) {
      break;
    }
    // The detail call is made for the SP_DEVINFO_DATA it fills; cbSize must be the structure's
    // fixed size, not the buffer's, while the buffer leaves 261 characters for the device path.
    alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) char detailBuffer[sizeof(DWORD) + 261] = {};
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detailBuffer);
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiGetDeviceInterfaceDetailA(devices, &interfaceData, detail, sizeof detailBuffer,
                                          nullptr, &device)) {
      // A detail failure ends the listing with the negated error, discarding the count, though
      // records already added stay in the vector.
      result = -static_cast<int>(GetLastError());
      break;
    }
    records->push_back({DeviceProperty(devices, &device, SPDRP_FRIENDLYNAME),
                        DeviceProperty(devices, &device, SPDRP_LOCATION_INFORMATION),
                        InstancePath(device.DevInst)});
  }
  SetupDiDestroyDeviceInfoList(devices);
  return result < 0 ? result : static_cast<int>(records->size());
}

// The port names of the registry's device map (values "\Device\Serial0" = "COM1").
std::vector<std::string> ReadDeviceMap() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return names;
  }
  // A value that fails (for example data longer than the 127 bytes offered) or is not REG_SZ is
  // skipped; only ERROR_NO_MORE_ITEMS ends the loop.
  for (DWORD index = 0;; ++index) {
    char value[256];
    DWORD valueSize = sizeof value;
    char data[128] = {};
    DWORD dataSize = sizeof data - 1;
    DWORD type = 0;
    const LONG r = RegEnumValueA(key, index, value, &valueSize, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &dataSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS && type == REG_SZ) names.emplace_back(data);
  }
  RegCloseKey(key);
  return names;
}

}  // namespace

std::unique_ptr<PortSource> MakeSystemPortSource() {
  return std::make_unique<Win32PortSource>();
}

const char* SystemPortNameHelp() {
  return "a comm port as Windows names it: COM1, COM5, COM12";
}

int Win32PortSource::List(std::vector<PortCandidate>* ports) {
  std::vector<DeviceSetupRecord> records;
  const int r = ReadDeviceSetup(&records);
  // A failing device-setup query returns its code at once; the registry is read only when the
  // query worked but named no port.
  if (r < 0) return r;
  *ports = PortsFromDeviceSetup(records);
  if (ports->empty()) *ports = PortsFromDeviceMap(ReadDeviceMap());
  return static_cast<int>(ports->size());
}

int Win32PortSource::Probe(const std::string& name) {
  Win32Port port;
  const int r = port.Open(name.c_str());
  // Open sets no handle when it fails, so only a successful open needs closing; the probe returns
  // 1 for a usable port.
  if (r > 0) port.Close();
  return r;
}

std::vector<std::string> Win32PortSource::ProbeNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 16; ++i)
    names.push_back("COM" + std::to_string(i));
  return names;
}

}  // namespace vorobsl
