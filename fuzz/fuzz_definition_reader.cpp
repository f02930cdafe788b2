// The definition-file reader on any file contents, five items to a record ("Registers.txt") and
// four ("TestRegisters.txt"): records always hold their full count of items, the reader always
// comes to an end, failures are Failure and nothing else, and the items it reads, written back
// as quoted items, read back the same; a byte-order mark in front of the file changes nothing.
#include <QStringList>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/Failure.h"
#include "windows/DefinitionReader.h"

namespace {

// The records as the reader gives them, up to the first failure.
std::vector<DefinitionRecord> readAll(const QByteArray& content, int itemsPerRecord, bool& failed) {
    std::vector<DefinitionRecord> records;
    DefinitionReader reader(content, itemsPerRecord);
    failed = false;
    int lastLine = 1;
    while (!reader.atEnd()) {
        // Every record takes at least one character or the one item a final comma opened.
        fuzz::check(records.size() <= std::size_t(content.size()) + 1, "the reader does not end");
        try {
            DefinitionRecord r = reader.readRecord();
            fuzz::check(r.items.size() == itemsPerRecord, "a record with the wrong item count");
            fuzz::check(r.line >= lastLine, "record lines go backwards");
            lastLine = r.line;
            // The per-item conversions the windows make; a bad number is a Failure.
            r.isComment();
            r.writable(itemsPerRecord - 1);
            try {
                r.number(1);
            } catch (const Failure& f) {
                fuzz::check(!f.description().isEmpty(), "a number failure without description");
            }
            records.push_back(std::move(r));
        } catch (const Failure& f) {
            fuzz::check(!f.description().isEmpty(), "a read failure without description");
            failed = true;
            break;
        }
    }
    reader.close();
    fuzz::check(reader.atEnd(), "close leaves data");
    return records;
}

// One record per line, every item quoted. Only for items without a double quote.
QByteArray quoted(const std::vector<DefinitionRecord>& records) {
    QByteArray out;
    for (const DefinitionRecord& r : records) {
        QStringList items;
        for (const QString& item : r.items) items << QLatin1Char('"') + item + QLatin1Char('"');
        out += items.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

bool anyQuote(const std::vector<DefinitionRecord>& records) {
    for (const DefinitionRecord& r : records)
        for (const QString& item : r.items)
            if (item.contains(QLatin1Char('"'))) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray mark("\xEF\xBB\xBF");
    for (int itemsPerRecord : {5, 4}) {
        bool failed = false;
        const auto records = readAll(content, itemsPerRecord, failed);
        // A byte-order mark in front changes nothing, whichever way the rest is decoded.
        if (!content.startsWith(mark)) {
            bool markedFailed = false;
            const auto marked = readAll(mark + content, itemsPerRecord, markedFailed);
            fuzz::check(markedFailed == failed && marked.size() == records.size(),
                        "a byte-order mark changes the records");
            for (std::size_t i = 0; i < marked.size(); ++i)
                fuzz::check(marked[i].items == records[i].items,
                            "a byte-order mark changes the items");
        }
        if (anyQuote(records)) continue;
        bool againFailed = false;
        const auto again = readAll(quoted(records), itemsPerRecord, againFailed);
        fuzz::check(!againFailed, "quoted items do not read back");
        fuzz::check(again.size() == records.size(), "quoted records do not read back");
        for (std::size_t i = 0; i < again.size(); ++i)
            fuzz::check(again[i].items == records[i].items, "quoted items change on reading back");
    }
    return 0;
}
