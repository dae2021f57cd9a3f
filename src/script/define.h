// Table-driven registration of global functions, classes and native records.
//
// A class is a constructor defined as a non-enumerable global and two prototypes with the same
// methods: the constructor's own, and one in the registry under the class name for objects that
// native code makes. Methods are read-only, non-enumerable and non-configurable, and carry the
// debug name "<word>.prototype.<method>".
#pragma once

#include "script/native.h"

#include <memory>
#include <span>

namespace script {

struct Function {
    const char* name;
    int length;
    js_CFunction function;
};

struct ClassDefinition {
    const char* name;       // global constructor, registry key and userdata tag
    const char* debug_word; // the word before ".prototype." in method debug names
    int length;             // the constructor's declared argument count
    js_CFunction constructor;
    std::span<const Function> methods;
};

inline constexpr int method_attributes = JS_READONLY | JS_DONTENUM | JS_DONTCONF;
inline constexpr int descriptive_attributes = JS_READONLY | JS_DONTCONF;

// Defines each function as a plain global whose debug name is its global name.
void define_functions(js_State* J, std::span<const Function> functions);

// Defines the class and its registry prototype.
void define_class(js_State* J, const ClassDefinition& definition);

// Adds methods to both prototypes of a class that another module defined, with the debug names
// "<class>.prototype.<method>"; nothing happens when the class does not exist.
void add_methods(js_State* J, const char* class_name, std::span<const Function> methods);

// Stores `value` as a plain global, made by the interpreter's Boolean, Number or String
// constructor: flags and descriptive constants are objects, not primitives.
void define_boolean_object(js_State* J, const char* name, bool value);
void define_number_object(js_State* J, const char* name, double value);
void define_string_object(js_State* J, const char* name, const char* value);

// Where a new script object takes its methods from.
enum class Prototype {
    constructor, // the prototype of the running constructor: `new Class(...)`
    registry,    // the registry prototype: objects made by native code
};

template <class Record> void finalize(js_State*, void* data) {
    delete static_cast<Record*>(data);
}

// Pushes a new script object tagged `tag` around `data`, which `finalizer` frees when the object
// is collected. When this throws, the caller still owns `data`.
void push_userdata(js_State* J, const char* tag, void* data, js_Finalize finalizer,
                   Prototype prototype);

// Pushes a new script object that owns `record`. On failure the record is freed.
template <class Record>
void push_record(js_State* J, std::unique_ptr<Record> record, Prototype prototype) {
    push_userdata(J, Record::tag, record.get(), finalize<Record>, prototype);
    record.release();
}

// Runs the interpreter's garbage collector without a report; constructors of native objects do
// this first so that the records of unreachable objects are gone before new ones are made.
void collect_garbage(js_State* J);

} // namespace script
