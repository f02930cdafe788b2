// A register read through the i2c-dev adapter control, against the tests' fake kernel: the
// control's own work per read, and the system calls it makes per read in the counter
// "syscalls_per_read" (one while the target address stays the same).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "adapter/AdapterLink.h"
#include "adapter/I2cDevAdapter.h"
#include "adapter/frmUSB.h"
#include "support/FakeI2cKernel.h"

namespace {

void BM_I2cDevReadWord(benchmark::State& state) {
    auto kernel = std::make_shared<FakeI2cKernel>();
    kernel
        ->addBus(5, "CP2112 SMBus Bridge on hidraw0",
                 "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:EA90.0001/i2c-5",
                 "cp2112")
        .chips[0x12] = FakeI2cKernel::registerChip();
    std::ostringstream err;
    AdapterLink link([kernel, &err] { return std::make_unique<I2cDevAdapter>(kernel, err); });
    frmUSB& usb = link.usb();
    std::int16_t target = 36, word = 0;
    // The start-up as the program makes it, then a first read that sets the device address.
    if (!usb.OpenFirstFreeDevice() || usb.ReadSMBusWord_(0, word, target) != 0) {
        state.SkipWithError(("the adapter did not open: " + err.str()).c_str());
    } else {
        const int before = kernel->calls;
        std::int64_t failures = 0;
        std::uint8_t command = 0;
        for (auto _ : state) {
            if (usb.ReadSMBusWord_(command++, word, target) != 0) ++failures;
            benchmark::DoNotOptimize(word);
        }
        if (failures) state.SkipWithError("a read failed");
        state.counters["syscalls_per_read"] =
            double(kernel->calls - before) / double(state.iterations());
    }
}

BENCHMARK(BM_I2cDevReadWord)->Unit(benchmark::kMicrosecond);

}  // namespace
