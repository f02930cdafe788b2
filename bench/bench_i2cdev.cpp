// Transfers through the i2c-dev adapter control, against the tests' fake kernel on a CP2112's bus:
// the control's own work per transfer, and the system calls it makes per transfer in the counter
// "syscalls_per_read" (one while the target address stays the same). A register word is one
// SMBus transfer; an SMBus block is one write-then-read of the command and 33 bytes there.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <sstream>

#include "adapter/AdapterLink.h"
#include "adapter/I2cDevAdapter.h"
#include "adapter/frmUSB.h"
#include "support/FakeI2cKernel.h"

namespace {

// Runs `read` (0: read) once per iteration on the program's adapter window, opened as the
// program opens it and with the device address set by a first read.
void runReads(benchmark::State& state, const std::function<int(frmUSB&, std::uint8_t)>& read) {
    auto kernel = std::make_shared<FakeI2cKernel>();
    FakeI2cKernel::Chip& chip =
        kernel
            ->addBus(5, "CP2112 SMBus Bridge on hidraw0",
                     "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/"
                     "0003:10C4:EA90.0001/i2c-5",
                     "cp2112")
            .chips[0x12] = FakeI2cKernel::registerChip();
    for (std::size_t c = 0; c < 256; ++c) chip.memory[2 * c] = 16;  // a block of 16 everywhere
    std::ostringstream err;
    AdapterLink link([kernel, &err] { return std::make_unique<I2cDevAdapter>(kernel, err); });
    frmUSB& usb = link.usb();
    if (!usb.OpenFirstFreeDevice() || read(usb, 0) != 0) {
        state.SkipWithError(("the adapter did not open: " + err.str()).c_str());
        return;
    }
    const int before = kernel->calls;
    std::int64_t failures = 0;
    std::uint8_t command = 0;
    for (auto _ : state)
        if (read(usb, command++) != 0) ++failures;
    if (failures) state.SkipWithError("a read failed");
    state.counters["syscalls_per_read"] =
        double(kernel->calls - before) / double(state.iterations());
}

void BM_I2cDevReadWord(benchmark::State& state) {
    runReads(state, [](frmUSB& usb, std::uint8_t command) {
        std::int16_t word = 0, target = 36;
        const int result = usb.ReadSMBusWord_(command, word, target);
        benchmark::DoNotOptimize(word);
        return result;
    });
}

void BM_I2cDevReadSmbusBlock(benchmark::State& state) {
    runReads(state, [](frmUSB& usb, std::uint8_t command) {
        std::int16_t target = 36;
        QString text;
        const int result = usb.ReadSMBusBlock(command, text, target);
        benchmark::DoNotOptimize(text);
        return result;
    });
}

BENCHMARK(BM_I2cDevReadWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_I2cDevReadSmbusBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
