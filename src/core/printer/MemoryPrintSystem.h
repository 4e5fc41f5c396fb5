#pragma once
// A print service held in memory, for tests: printers with their own values and the paper
// and bin codes each one takes.

#include <algorithm>

#include "core/printer/PrinterChoice.h"

namespace kelvora {

class MemoryPrintSystem : public PrintSystem {
 public:
  struct Printer {
    InstalledPrinter own;
    std::vector<int> papers;  // paper codes it takes
    std::vector<int> bins;    // bin codes it takes
  };

  std::vector<Printer> printers;  // in the system's order
  std::string defaultName;

  std::vector<std::string> printerNames() const override {
    std::vector<std::string> names;
    for (const Printer& p : printers) names.push_back(p.own.deviceName);
    return names;
  }
  std::string defaultPrinterName() const override { return defaultName; }
  std::optional<InstalledPrinter> printer(const std::string& deviceName) const override {
    const Printer* p = find(deviceName);
    if (!p) return std::nullopt;
    return p->own;
  }
  bool acceptsPaper(const std::string& deviceName, int code) const override {
    const Printer* p = find(deviceName);
    return p && std::find(p->papers.begin(), p->papers.end(), code) != p->papers.end();
  }
  bool acceptsBin(const std::string& deviceName, int code) const override {
    const Printer* p = find(deviceName);
    return p && std::find(p->bins.begin(), p->bins.end(), code) != p->bins.end();
  }

 private:
  const Printer* find(const std::string& deviceName) const {
    for (const Printer& p : printers)
      if (p.own.deviceName == deviceName) return &p;
    return nullptr;
  }
};

}  // namespace kelvora
