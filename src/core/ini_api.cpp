// The script class `IniFile`.
#include "core/ini.h"

#include "script/define.h"

#include <string>

namespace kaxo {

namespace {

struct IniRecord {
    static constexpr const char* tag = "IniFile";
    IniFile ini;
};

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string name = call.string(1);
    auto ini = IniFile::read(name.c_str());
    if (!ini) script::fail("cannot open file '%s'", name.c_str());
    script::push_record(J, std::make_unique<IniRecord>(IniRecord{std::move(*ini)}),
                        script::Prototype::constructor);
    script::push(J, std::string_view(name));
    // The name just pushed is on top, so the new object sits at -2; setting the property takes the
    // name off and leaves the object as the result.
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    call.result_pushed();
}

void get(script::Call& call) {
    // The second argument decides what the first one means: `Get("video", "width")` looks for
    // `width` in section `video`, while `Get("width")` takes the first `width` in any section. A
    // second argument that isn't a string counts as absent.
    const bool in_section = call.is_string(2);
    const std::string first = call.string(1);
    const std::string key = in_section ? call.string(2) : std::string();
    const IniFile& ini = call.self<IniRecord>().ini;
    const char* value =
        in_section ? ini.lookup(first.c_str(), key.c_str()) : ini.lookup(nullptr, first.c_str());
    // Tests the pointer, not the text, so null tells the script that no entry matched.
    if (value) {
        call.result(value);
    } else {
        call.result_null();
    }
}

constexpr script::Function methods[] = {
    {"Get", 2, script::native<get>},
};

} // namespace

void init_inifile(js_State* J) {
    script::define_class(J, {"IniFile", "IniFile", 1, script::native<construct>, methods});
}

} // namespace kaxo
