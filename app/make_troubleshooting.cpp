// vorobsl-make-troubleshooting: writes the troubleshooting table made from
// the messages themselves, as docs/troubleshooting.md (--markdown), the man
// page's DIAGNOSTICS section (--man) or JSON for the tests (--json).
#include <fstream>
#include <iostream>
#include <string>

#include "app/troubleshooting.h"

int main(int argc, char** argv) {
  const std::string usage = "Usage: vorobsl-make-troubleshooting --markdown|--man|--json [FILE]\n";
  if (argc < 2 || argc > 3) {
    std::cerr << usage;
    return 2;
  }
  const std::string form = argv[1];
  std::string text;
  if (form == "--markdown") {
    text = vorobsl::TroubleshootingMarkdown();
  } else if (form == "--man") {
    text = vorobsl::TroubleshootingManSection();
  } else if (form == "--json") {
    text = vorobsl::TroubleshootingJson();
  } else {
    std::cerr << usage;
    return 2;
  }
  if (argc == 2) {
    std::cout << text;
    return 0;
  }
  std::ofstream file(argv[2], std::ios::binary);
  file << text;
  return file.good() ? 0 : 1;
}
