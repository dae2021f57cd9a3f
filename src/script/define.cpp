/*
 * Builds globals, classes and native objects on the interpreter's stack from tables of C
 * functions. A class's method table is walked twice to make two separate prototypes, and
 * push_userdata later picks one of them for each new object. Debug names are built outside guard,
 * since a jump must not skip a string's destructor.
 */
#include "script/define.h"

#include <string>
#include <unordered_set>

namespace script {

void define_functions(js_State* J, std::span<const Function> functions) {
    for (const Function& f : functions) {
        guard(J, [&] {
            // The table's own string serves as debug name, so it must live as long as the function
            // does.
            js_newcfunction(J, f.function, f.name, f.length);
            js_setglobal(J, f.name);
        });
    }
}

namespace {
// The interpreter keeps the debug name's pointer, not a copy: names made here live as long as
// the program, once each.
const char* interned(std::string name) {
    static std::unordered_set<std::string> names;
    // A set's nodes stay put when it rehashes, so the returned pointer remains valid. A repeated
    // name yields the first copy, as happens when define_class builds its second prototype.
    return names.insert(std::move(name)).first->c_str();
}

void push_prototype(js_State* J, const ClassDefinition& definition) {
    push_new_object(J);
    for (const Function& m : definition.methods) {
        const char* debug_name =
            interned(std::string(definition.debug_word) + ".prototype." + m.name);
        guard(J, [&] {
            js_newcfunction(J, m.function, debug_name, m.length);
            // The new function is on top and the prototype at -2; defining pops the function, so
            // the prototype is on top again for the next round.
            js_defproperty(J, -2, m.name, method_attributes);
        });
    }
}
} // namespace

void define_class(js_State* J, const ClassDefinition& definition) {
    push_prototype(J, definition);
    guard(J, [&] { js_setregistry(J, definition.name); });
    // js_newcconstructor takes the prototype from the top of the stack and links it to the
    // constructor, so it gets an object of its own.
    push_prototype(J, definition);
    guard(J, [&] {
        js_newcconstructor(J, definition.constructor, definition.constructor, definition.name,
                           definition.length);
        js_defglobal(J, definition.name, JS_DONTENUM);
    });
}

void add_methods(js_State* J, const char* class_name, std::span<const Function> methods) {
    for (const bool registry : {false, true}) {
        bool found = false;
        guard(J, [&] {
            if (registry) {
                js_getregistry(J, class_name);
            } else {
                js_getglobal(J, class_name);
                if (js_isobject(J, -1)) {
                    js_getproperty(J, -1, "prototype");
                    js_rot2pop1(J);
                }
            }
            // Every path leaves exactly one value here, an object or not, which the js_pop at the
            // end of the round removes.
            found = js_isobject(J, -1);
        });
        if (found) {
            for (const Function& m : methods) {
                const char* debug_name = interned(std::string(class_name) + ".prototype." + m.name);
                guard(J, [&] {
                    js_newcfunction(J, m.function, debug_name, m.length);
                    js_defproperty(J, -2, m.name, method_attributes);
                });
            }
        }
        js_pop(J, 1);
    }
}

void define_boolean_object(js_State* J, const char* name, bool value) {
    guard(J, [&] {
        js_newboolean(J, value);
        js_setglobal(J, name);
    });
}

void define_number_object(js_State* J, const char* name, double value) {
    guard(J, [&] {
        js_newnumber(J, value);
        js_setglobal(J, name);
    });
}

void define_string_object(js_State* J, const char* name, const char* value) {
    guard(J, [&] {
        js_newstring(J, value);
        js_setglobal(J, name);
    });
}

void push_userdata(js_State* J, const char* tag, void* data, js_Finalize finalizer,
                   Prototype prototype) {
    guard(J, [&] {
        if (prototype == Prototype::constructor) {
            // This reads the function now running, so Prototype::constructor works just inside the
            // class's own constructor call.
            js_currentfunction(J);
            js_getproperty(J, -1, "prototype");
            js_rot2pop1(J);
        } else {
            js_getregistry(J, tag);
        }
        // Replaces the prototype on top with the new object, for a net gain of one value.
        js_newuserdata(J, tag, data, finalizer);
    });
}

void collect_garbage(js_State* J) {
    guard(J, [&] { js_gc(J, 0); });
}

} // namespace script
