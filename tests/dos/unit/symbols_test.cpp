// The exported symbol tables: their sizes, their spelling, and the names they share.
#include "dos/symbols.h"
#include "media/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

using kaxo::dos_program::driver_symbol_table;
using kaxo::dos_program::plugin_symbol_table;

TEST(SymbolTables, HoldEveryNameOnceInTheObjectFormatsSpelling) {
    EXPECT_EQ(driver_symbol_table().size(), 44u);
    EXPECT_EQ(plugin_symbol_table().size(), 508u);
    for (const auto table : {driver_symbol_table(), plugin_symbol_table()}) {
        std::set<std::string> names;
        for (const dxe_symbol_table& entry : table) {
            ASSERT_NE(entry.name, nullptr);
            // The object format puts an underscore before each C name, so malloc becomes _malloc
            // and __dj_stdout starts with three.
            EXPECT_EQ(entry.name[0], '_') << entry.name;
            EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
        }
        // The entry after the last one ends the table for the loader.
        EXPECT_EQ(table.data()[table.size()].name, nullptr);
        // size() leaves the end entry out, so the array behind each table must hold one more:
        // index 44 for the driver's, 508 for the plugins'.
        EXPECT_EQ(table.data()[table.size()].offset, nullptr);
    }
}

TEST(SymbolTables, DriverTableIsSorted) {
    const auto table = driver_symbol_table();
    // Byte order, as strcmp sees it: capitals come before the underscore and small letters after
    // it. Equal neighbours would pass here; the test above catches them.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.name, b.name) < 0;
    }));
}

TEST(SymbolTables, EveryAddressIsFilledAndSharedNamesAgree) {
    std::map<std::string, void*> plugin;
    for (const dxe_symbol_table& entry : plugin_symbol_table()) {
        EXPECT_NE(entry.offset, nullptr) << entry.name;
        plugin[entry.name] = entry.offset;
    }
    int shared = 0;
    for (const dxe_symbol_table& entry : driver_symbol_table()) {
        EXPECT_NE(entry.offset, nullptr) << entry.name;
        if (auto it = plugin.find(entry.name); it != plugin.end()) {
            EXPECT_EQ(it->second, entry.offset) << entry.name;
            ++shared;
        }
    }
    // Without this, tables that share no names would pass the loop above with nothing compared.
    EXPECT_GT(shared, 20);
    // A name missing from the map gives a null pointer through operator[], so the comparison fails
    // rather than the lookup.
    EXPECT_EQ(plugin["_malloc"], reinterpret_cast<void*>(&malloc));
    EXPECT_EQ(plugin["___dj_stdout"], static_cast<void*>(stdout));
    EXPECT_EQ(plugin["_errno"], static_cast<void*>(&errno));
    EXPECT_EQ(plugin["_Bitmap_fromRGBA"], reinterpret_cast<void*>(&Bitmap_fromRGBA));
}

} // namespace
