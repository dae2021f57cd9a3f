// The script class `Neural` over the network of neural.h; it also registers `DoubleArray`.
#include "neural_api.h"

#include "double_array.h"
#include "neural.h"

#include "core/log.h"
#include "core/save.h"
#include "script/define.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace kaxo {

namespace {

using neural::Network;
using neural::Shape;

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// What a script object of the class holds. The shape is kept beside the network, and the methods
// copy it before they convert arguments, so lengths can be checked without holding a reference
// into ann.
struct NeuralRecord {
    static constexpr const char* tag = "Neural";
    std::optional<Network> ann; // none after Close()
    Shape shape;
};

// Callers use ann right after this without a test of their own. The reference is good until script
// code gets a chance to run, after which it must be fetched again.
NeuralRecord& open_network(script::Call& call) {
    NeuralRecord& record = call.self<NeuralRecord>();
    if (!record.ann) script::fail("Network was closed");
    return record;
}

// Copies the first `count` numbers of a DoubleArray or a script array; false for anything else
// or when it is too short.
bool read_vector(script::Call& call, int i, std::int32_t count, std::vector<double>& out,
                 bool& was_double_array) {
    js_State* J = call.state();
    // Sized before the checks, so after a false result out holds count values that are not input.
    out.resize(static_cast<std::size_t>(count));
    was_double_array = false;
    // Numbers are copied straight from the record, with no conversion. A longer array is accepted
    // and its tail ignored, here as in the script-array branch.
    if (const DoubleArray* array = to_doublearray(J, i)) {
        was_double_array = true;
        if (array->length < static_cast<std::uint32_t>(count)) return false;
        std::copy_n(array->data, count, out.begin());
        return true;
    }
    if (!call.is_array(i) || call.length(i) < static_cast<std::uint32_t>(count)) return false;
    for (std::int32_t k = 0; k < count; ++k) {
        script::get_index(J, i, k);
        // The element lies on top of the stack at -1; popping it each time keeps the stack level.
        out[static_cast<std::size_t>(k)] = call.number(-1);
        script::pop(J, 1);
    }
    return true;
}

// Gives a vector of exactly shape.inputs values or fails. The flag from read_vector picks the
// message that fits the kind of argument; anything that is not a DoubleArray gets the script-array
// wording.
std::vector<double> input_vector(script::Call& call, const Shape& shape) {
    std::vector<double> values;
    bool double_array = false;
    if (!read_vector(call, 1, shape.inputs, values, double_array)) {
        if (double_array)
            script::fail("Parameter 1 needs to be a DoubleArray of length >= %d", shape.inputs);
        script::fail("Parameter 1 needs to be a Javascript array of length >= %d", shape.inputs);
    }
    return values;
}

void push_numbers(js_State* J, std::span<const double> values) {
    script::push_new_array(J);
    for (std::size_t k = 0; k < values.size(); ++k) {
        script::push(J, values[k]);
        // The value is on top, so the array lies one below it at -2.
        script::set_index(J, -2, static_cast<int>(k));
    }
}

bool all_finite(std::span<const double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// An unopenable file fails with the system's reason, while text that holds no network gives an
// empty result for the caller to report. The unique_ptr closes the file even if append throws.
std::optional<Network> load(const std::string& name) {
    FilePtr file(std::fopen(name.c_str(), "r"));
    if (!file) script::fail("cannot open file '%s': %s", name.c_str(), std::strerror(errno));
    std::string text;
    char chunk[16384];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, got);
    return neural::from_text(text);
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    // Networks made within the same second start alike.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    auto record = std::make_unique<NeuralRecord>();
    // Four numbers mean a new random network; any other arguments mean that the first is a file
    // name.
    if (call.is_number(1) && call.is_number(2) && call.is_number(3) && call.is_number(4)) {
        // Counts above 2147483647 turn negative in the cast, for example 3000000000 into
        // -1294967296, and total_weights then refuses them as inputs, outputs or hidden_layers.
        const Shape shape{
            static_cast<std::int32_t>(call.uint32(1)), static_cast<std::int32_t>(call.uint32(2)),
            static_cast<std::int32_t>(call.uint32(3)), static_cast<std::int32_t>(call.uint32(4))};
        record->ann = Network::random(shape);
        // A refused shape is reported in the same way as a real allocation failure.
        if (!record->ann) throw std::bad_alloc();
    } else {
        const std::string name = call.string(1);
        record->ann = load(name);
        if (!record->ann) script::fail("Could not read neural network from '%s'", name.c_str());
    }
    record->shape = record->ann->shape();
    // Copied out now because the record is moved away in the next statement, while the sizes are
    // still needed for the properties.
    const Shape shape = record->shape;
    script::push_record(J, std::move(record), script::Prototype::constructor);
    const std::pair<const char*, std::int32_t> sizes[] = {{"inputs", shape.inputs},
                                                          {"outputs", shape.outputs},
                                                          {"hidden", shape.hidden},
                                                          {"hidden_layers", shape.hidden_layers}};
    for (const auto& [name, value] : sizes) {
        script::push(J, static_cast<double>(value));
        script::define_property(J, -2, name, script::descriptive_attributes);
    }
    call.result_pushed();
}

// Frees the network but keeps the record, so later calls find an object that says it is closed.
// Closing twice does nothing more.
void close(script::Call& call) {
    call.self<NeuralRecord>().ann.reset();
}

// The shape is taken by value before the inputs are converted, and the network is looked up again
// afterwards. The result is copied into a new script array, so a later run does not change it.
void run(script::Call& call) {
    const Shape shape = open_network(call).shape;
    const std::vector<double> inputs = input_vector(call, shape);
    // The conversions may have run script code that closed the network.
    NeuralRecord& record = open_network(call);
    push_numbers(call.state(), record.ann->run(inputs));
    call.result_pushed();
}

void train(script::Call& call) {
    const Shape shape = open_network(call).shape;
    const std::vector<double> inputs = input_vector(call, shape);
    std::vector<double> desired;
    bool double_array = false;
    if (!read_vector(call, 2, shape.outputs, desired, double_array))
        script::fail("Parameter 2 needs to be an array of length >= %d", shape.outputs);
    const double rate = call.number(3);
    // Written as a negation so that NaN is refused as well as zero and negative rates. Infinity
    // passes here and is caught by the next test.
    if (!(rate > 0)) script::fail("Learning rate must be >0 (was %f)!", rate);
    // One step with a value that is not finite would leave every weight NaN.
    if (!std::isfinite(rate) || !all_finite(inputs) || !all_finite(desired))
        script::fail("Training values must be finite numbers");
    // Looked up again because converting the arguments may have closed the network.
    open_network(call).ann->train(inputs, desired, rate);
}

// The name is converted before the network is fetched, since that conversion may run script code.
// The whole text is built before save_file is called, so a closed network fails without touching
// the file.
void save(script::Call& call) {
    const std::string name = call.string(1);
    const std::string text = neural::to_text(*open_network(call).ann);
    const Saved saved =
        save_file(name.c_str(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (saved.writing)
        script::fail("Could not write neural network to '%s': %s", name.c_str(),
                     saved.message().c_str());
    if (!saved) script::fail("cannot open file '%s': %s", name.c_str(), saved.message().c_str());
}

// Before the first run these are zeros. A network with 2 inputs, 3 hidden neurons and 1 output
// gives 6 numbers in that order.
void all_data(script::Call& call) {
    push_numbers(call.state(), open_network(call).ann->neurons());
    call.result_pushed();
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},         {"Run", 1, script::native<run>},
    {"Train", 1, script::native<train>},         {"Save", 1, script::native<save>},
    {"GetAllData", 0, script::native<all_data>},
};

// Matches the form with four sizes; the file form passes one argument.
constexpr int constructor_length = 4;

} // namespace

void init_neural(js_State* J) {
    DoubleArray_register(J);
    message(">>> %s\n", "init_neural");
    script::define_class(
        J, {"Neural", "Neural", constructor_length, script::native<construct>, methods});
}

} // namespace kaxo
