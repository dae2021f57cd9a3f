// A small reader for ini-style files: the whole file is loaded and split in place into
// NUL-separated tokens (section headers keep their "["), then looked up by section and key
// without regard to case. It never writes files.
#pragma once

#include <mujs.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kaxo {

class IniFile {
  public:
    // Nothing when the file cannot be opened or read in full.
    static std::optional<IniFile> read(const char* path);
    // Tokenises bytes already in memory.
    static IniFile parse(std::span<const char> bytes);

    // The value of `key` in `section` (any section for nullptr), or nullptr; the first match
    // in file order wins. The text lives as long as this object.
    const char* lookup(const char* section, const char* key) const;

  private:
    std::vector<char> tokens_; // the file's bytes and one NUL, tokenised
};

void init_inifile(js_State* J);

} // namespace kaxo
