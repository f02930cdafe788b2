#include "adapter/SimulatedAdapter.h"

#include "adapter/AdapterCodes.h"
#include "adapter/AutomationConvert.h"
#include "adapter/DispIds.h"

using namespace adaptercodes;

namespace {

// Reads argument i as an integer within [lo, hi]; false when it is missing or does not fit.
bool intArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t lo, std::int32_t hi,
            std::int32_t& out) {
    if (i >= args.size() || !args[i].get().isInteger()) return false;
    out = args[i].get().toInt();
    return out >= lo && out <= hi;
}

bool isRef(const std::vector<AutomationArg>& args, std::size_t i) {
    return i < args.size() && args[i].isByRef();
}

// A 16-bit word in either of its spellings (signed, or the unsigned 16-bit pattern).
bool wordArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intArg(args, i, -32768, 65535, out);
}

bool byteArg(const std::vector<AutomationArg>& args, std::size_t i, std::int32_t& out) {
    return intArg(args, i, 0, 255, out);
}

}  // namespace

SimulatedBoard::SimulatedBoard() {
    // A few registers with power-on values, so that a first read shows something.
    registers[0x14] = 0x0400;  // charge current, 1024 mA
    registers[0x15] = 0x3070;  // charge voltage, 12400 mV
    registers[0x3F] = 0x1000;  // input current, 4096 mA
    registers[0xFE] = 0x0054;  // manufacturer identification
    registers[0xFF] = 0x5830;  // device identification
    eeprom.fill(0xFF);         // an erased EEPROM
}

SimulatedAdapter::SimulatedAdapter(std::shared_ptr<SimulatedBoard> board)
    : m_board(std::move(board)) {}

AdapterControlFactory SimulatedAdapter::factory(std::shared_ptr<SimulatedBoard> board) {
    return [board] { return std::make_unique<SimulatedAdapter>(board); };
}

AutomationValue SimulatedAdapter::invoke(int dispId, std::vector<AutomationArg>& args) {
    switch (dispId) {
        case dispid::kListFree:
            if (!isRef(args, 1) || !isRef(args, 2)) return std::int16_t(kSimBadArgument);
            // The one adapter is free unless this control has it open.
            *args[1].ref = std::int32_t(m_open ? 0 : 1);
            *args[2].ref = m_open ? QString() : adapterName();
            return std::int16_t(0);
        case dispid::kOpenByName:
            if (args.empty() || args[0].get().toText() != adapterName()) return std::int16_t(-1);
            m_open = true;
            m_lastStatus = 0;
            return std::int16_t(0);
        case dispid::kClose:
            m_open = false;
            return std::int16_t(0);
        case dispid::kErrorStatus:
            return m_lastStatus;
        default:
            m_lastStatus = transfer(dispId, args);
            return m_lastStatus;
    }
}

std::int16_t SimulatedAdapter::transfer(int dispId, std::vector<AutomationArg>& args) {
    using Op = std::int16_t (SimulatedAdapter::*)(std::vector<AutomationArg>&);
    Op op = nullptr;
    switch (dispId) {
        case dispid::kReadWord:
            op = &SimulatedAdapter::readWord;
            break;
        case dispid::kWriteWord:
            op = &SimulatedAdapter::writeWord;
            break;
        case dispid::kI2CBlockReadWithCmd:
            op = &SimulatedAdapter::readBlockWithCmd;
            break;
        case dispid::kI2CBlockWriteWithCmd:
            op = &SimulatedAdapter::writeBlockWithCmd;
            break;
        case dispid::kI2CMulti:
            op = &SimulatedAdapter::i2cMulti;
            break;
        case dispid::kVersion:
            op = &SimulatedAdapter::version;
            break;
        default:
            return kSimNotSupported;
    }
    if (!m_open) return kSimNoAdapterOpen;
    return (this->*op)(args);
}

std::int16_t SimulatedAdapter::readWord(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, target = 0;
    if (args.size() != 3 || !byteArg(args, 0, cmd) || !isRef(args, 1) || !wordArg(args, 2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    *args[1].ref = m_board->registers[std::size_t(cmd)];
    return 0;
}

std::int16_t SimulatedAdapter::writeWord(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, word = 0, target = 0;
    if (args.size() != 3 || !byteArg(args, 0, cmd) || !wordArg(args, 1, word) ||
        !wordArg(args, 2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    m_board->registers[std::size_t(cmd)] = static_cast<std::int16_t>(word & 0xFFFF);
    return 0;
}

std::int16_t SimulatedAdapter::readBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (args.size() != 4 || !byteArg(args, 0, cmd) || !isRef(args, 1) || !isRef(args, 2) ||
        !intArg(args, 2, 0, 256, count) || !wordArg(args, 3, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    // Fill the caller's buffer in place when it can hold the block, else hand back one of ours.
    AutomationValue& buffer = *args[1].ref;
    auto* bytes = std::get_if<ByteArray>(&buffer.v);
    if (!bytes || bytes->size() < std::size_t(count)) {
        buffer = ByteArray(257, 0);
        bytes = std::get_if<ByteArray>(&buffer.v);
    }
    for (std::int32_t i = 0; i < count; ++i)
        (*bytes)[std::size_t(i)] = m_board->blockMemory[std::size_t((cmd + i) & 0xFF)];
    *args[2].ref = std::int16_t(count);
    return 0;
}

std::int16_t SimulatedAdapter::writeBlockWithCmd(std::vector<AutomationArg>& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (args.size() != 4 || !byteArg(args, 0, cmd) || !intArg(args, 2, 0, 256, count) ||
        !wordArg(args, 3, target))
        return kSimBadArgument;
    const auto data = autoconv::bytesOf(args[1].get(), count);
    if (!data) return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    for (std::int32_t i = 0; i < count; ++i)
        m_board->blockMemory[std::size_t((cmd + i) & 0xFF)] = (*data)[std::size_t(i)];
    return 0;
}

std::int16_t SimulatedAdapter::i2cMulti(std::vector<AutomationArg>& args) {
    std::int32_t operation = 0;
    if (args.size() != 4 || !intArg(args, 0, INT32_MIN, INT32_MAX, operation))
        return kSimBadArgument;
    std::int32_t a = 0, b = 0, c = 0;
    switch (operation) {
        case dispid::kI2CPower:
        case dispid::kI2CWireControl:
            if (!byteArg(args, 1, a)) return kSimBadArgument;
            (operation == dispid::kI2CPower ? m_board->i2cPower : m_board->i2cWireControl) = a;
            return 0;
        case dispid::kI2CWriteByte:
            if (!wordArg(args, 1, a) || !byteArg(args, 2, b) || !byteArg(args, 3, c))
                return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            m_board->eeprom[std::size_t(b)] = std::uint8_t(c);
            return 0;
        case dispid::kI2CReadByte:
            if (!wordArg(args, 1, a) || !byteArg(args, 2, b) || !isRef(args, 3))
                return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            *args[3].ref = std::int16_t(m_board->eeprom[std::size_t(b)]);
            return 0;
        default:
            return kSimNotSupported;
    }
}

std::int16_t SimulatedAdapter::version(std::vector<AutomationArg>& args) {
    if (args.size() != 2 || !isRef(args, 0) || !isRef(args, 1)) return kSimBadArgument;
    *args[0].ref = kVersion;
    *args[1].ref = kRevision;
    return 0;
}
