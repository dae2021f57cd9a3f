/*
 * Evaluates, trains and serialises a layered sigmoid network held in flat arrays. A shape first
 * passes total_weights and total_neurons; the two factories then build a Network whose vectors
 * match those counts, which lets run and train walk them without bounds checks. run fills neurons_
 * layer by layer, and train calls it first, derives deltas_ backwards from those outputs and then
 * moves the weights. to_text and from_text turn a network into text and back, with Reader
 * splitting the text into numbers.
 */
#include "neural.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kaxo::neural {

namespace {

constexpr double bias_input = -1.0;

// Maps a sum of 0 to 0.5. The derivative is y * (1 - y) in terms of the result y, so train can
// work from stored outputs without keeping the sums.
double sigmoid(double sum) {
    return 1.0 / (1.0 + std::exp(-sum));
}

// Inputs of layer `layer` (0 = first hidden layer, or the outputs when there is none).
std::int32_t layer_inputs(const Shape& s, std::int32_t layer) {
    return layer == 0 ? s.inputs : s.hidden;
}
// Layer numbers leave out the inputs: with two hidden layers, 0 and 1 are hidden and 2 is the
// output layer. Without hidden layers, layer 0 is the output layer.
std::int32_t layer_size(const Shape& s, std::int32_t layer) {
    return layer == s.hidden_layers ? s.outputs : s.hidden;
}

} // namespace

// The + 1 in each factor is the neuron's bias weight. Two inputs, one hidden layer of 3 and one
// output need (2 + 1) * 3 + (3 + 1) * 1 = 13 weights.
std::optional<std::int64_t> total_weights(const Shape& s) {
    if (s.inputs < 1 || s.outputs < 1 || s.hidden_layers < 0) return std::nullopt;
    if (s.hidden_layers > 0 && s.hidden < 1) return std::nullopt;
    const std::int64_t in = s.inputs, out = s.outputs, hidden = s.hidden;
    std::int64_t total;
    if (s.hidden_layers == 0) {
        total = (in + 1) * out;
    } else {
        // Each factor stays below 2^31, so every product fits in 64 bits before the check.
        const std::int64_t first = (in + 1) * hidden;
        const std::int64_t inner = (hidden + 1) * hidden;
        // Compares by division because the layer count times inner could overflow 64 bits. Once
        // this passes, that product is at most max_weights and the sum below fits.
        if (inner > 0 && s.hidden_layers - 1 > max_weights / inner) return std::nullopt;
        total = first + (s.hidden_layers - 1) * inner + (hidden + 1) * out;
    }
    if (total > max_weights) return std::nullopt;
    return total;
}

// Relies on total_weights to refuse non-positive sizes first. Without hidden layers the hidden
// field is ignored, whatever it holds.
std::optional<std::int64_t> total_neurons(const Shape& s) {
    if (!total_weights(s)) return std::nullopt;
    const std::int64_t hidden = s.hidden_layers > 0 ? std::int64_t{s.hidden_layers} * s.hidden : 0;
    const std::int64_t total = std::int64_t{s.inputs} + hidden + s.outputs;
    if (total > max_neurons) return std::nullopt;
    return total;
}

// Private and unchecked: the factories must have validated the shape and counts. neurons includes
// the inputs, so the subtraction cannot wrap below zero.
Network::Network(const Shape& shape, std::vector<double> weights, std::size_t neurons)
    : shape_(shape), weights_(std::move(weights)), neurons_(neurons, 0.0),
      deltas_(neurons - static_cast<std::size_t>(shape.inputs), 0.0) {}

std::optional<Network> Network::random(const Shape& shape) {
    const auto weights = total_weights(shape);
    const auto neurons = total_neurons(shape);
    if (!weights || !neurons) return std::nullopt;
    std::vector<double> w(static_cast<std::size_t>(*weights));
    for (double& x : w)
        x = static_cast<double>(std::rand()) / RAND_MAX - 0.5;
    return Network(shape, std::move(w), static_cast<std::size_t>(*neurons));
}

std::optional<Network> Network::with_weights(const Shape& shape, std::vector<double> weights) {
    const auto count = total_weights(shape);
    const auto neurons = total_neurons(shape);
    if (!count || !neurons || weights.size() != static_cast<std::size_t>(*count))
        return std::nullopt;
    return Network(shape, std::move(weights), static_cast<std::size_t>(*neurons));
}

// The returned span points into neurons_, so the next run or train overwrites what it shows. The
// length of inputs is not checked here.
std::span<const double> Network::run(std::span<const double> inputs) {
    std::copy_n(inputs.begin(), shape_.inputs, neurons_.begin());
    // w is never rewound: the loops consume weights in exactly their storage order, bias first,
    // and a change to that order must be made in train as well.
    const double* w = weights_.data();
    const double* in = neurons_.data();
    double* out = neurons_.data() + shape_.inputs;
    for (std::int32_t layer = 0; layer <= shape_.hidden_layers; ++layer) {
        const std::int32_t n_in = layer_inputs(shape_, layer);
        const std::int32_t n_out = layer_size(shape_, layer);
        for (std::int32_t j = 0; j < n_out; ++j) {
            double sum = *w++ * bias_input;
            for (std::int32_t k = 0; k < n_in; ++k)
                sum += *w++ * in[k];
            out[j] = sigmoid(sum);
        }
        in = out;
        // in now points at the layer just written, and out moves on to the free space behind it.
        out += n_out;
    }
    return std::span<const double>(neurons_).last(static_cast<std::size_t>(shape_.outputs));
}

void Network::train(std::span<const double> inputs, std::span<const double> desired, double rate) {
    // Leaves the outputs for these inputs in neurons_, which both passes below read.
    run(inputs);
    const std::int32_t layers = shape_.hidden_layers + 1;

    // Where each layer's outputs, deltas and weights begin.
    std::vector<std::size_t> out_at(layers), weight_at(layers);
    std::size_t o = static_cast<std::size_t>(shape_.inputs), w = 0;
    // For 2 inputs, 3 hidden neurons and 1 output this gives out_at = {2, 5} and weight_at = {0,
    // 9}.
    for (std::int32_t l = 0; l < layers; ++l) {
        out_at[l] = o;
        weight_at[l] = w;
        o += static_cast<std::size_t>(layer_size(shape_, l));
        w += static_cast<std::size_t>(layer_size(shape_, l)) *
             static_cast<std::size_t>(layer_inputs(shape_, l) + 1);
    }
    auto delta = [&](std::int32_t l, std::int32_t j) -> double& {
        // deltas_ has no entries for the inputs, hence the shift against the positions in
        // neurons_.
        return deltas_[out_at[l] - static_cast<std::size_t>(shape_.inputs) + j];
    };

    // Output deltas, then each hidden layer's from the layer after it, before any weight moves.
    for (std::int32_t j = 0; j < shape_.outputs; ++j) {
        const double y = neurons_[out_at[layers - 1] + j];
        // Error times the sigmoid's slope: y = 0.5 with a desired 1 gives 0.5 * 0.5 * 0.5 = 0.125.
        // An output near 0 or 1 has almost no slope and so moves slowly.
        delta(layers - 1, j) = (desired[j] - y) * y * (1.0 - y);
    }
    for (std::int32_t l = layers - 2; l >= 0; --l) {
        const std::int32_t next = layer_size(shape_, l + 1);
        // Weights per neuron of the next layer, bias included. The weight from neuron j here to
        // neuron k there lies at k * stride + 1 + j, where the 1 skips the bias. In the 2-3-1
        // network, j = 2 and k = 0 give 9 + 0 + 1 + 2 = 12, the last of 13 weights.
        const std::size_t stride = static_cast<std::size_t>(layer_inputs(shape_, l + 1) + 1);
        for (std::int32_t j = 0; j < layer_size(shape_, l); ++j) {
            double sum = 0.0;
            for (std::int32_t k = 0; k < next; ++k)
                sum += delta(l + 1, k) * weights_[weight_at[l + 1] + k * stride + 1 + j];
            const double y = neurons_[out_at[l] + j];
            delta(l, j) = y * (1.0 - y) * sum;
        }
    }

    // Runs after the deltas are complete, since they were computed from the old weights. neurons_
    // stays untouched, so afterwards it still shows the outputs from before this step.
    for (std::int32_t l = 0; l < layers; ++l) {
        const double* in = l == 0 ? neurons_.data() : neurons_.data() + out_at[l - 1];
        const std::int32_t n_in = layer_inputs(shape_, l);
        double* weight = weights_.data() + weight_at[l];
        for (std::int32_t j = 0; j < layer_size(shape_, l); ++j) {
            const double step = delta(l, j) * rate;
            *weight++ += step * bias_input;
            for (std::int32_t k = 0; k < n_in; ++k)
                *weight++ += step * in[k];
        }
    }
}

std::string to_text(const Network& network) {
    const Shape& s = network.shape();
    char number[64];
    std::snprintf(number, sizeof number, "%d %d %d %d", s.inputs, s.hidden_layers, s.hidden,
                  s.outputs);
    std::string text = number;
    for (double w : network.weights()) {
        // Seventeen significant digits are enough to restore a double exactly; this writes 21.
        std::snprintf(number, sizeof number, " %.20e", w);
        text += number;
    }
    return text;
}

namespace {

// A reader over the text that skips white space before each value, like scanf's conversions.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Parsing may stop inside a word, and the rest stays for the next read: "3.5" yields 3 and
    // leaves ".5", on which another integer() fails. A failed read does not advance past the word.
    std::optional<std::int32_t> integer() {
        const std::string word = next_word();
        if (word.empty()) return std::nullopt;
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(word.c_str(), &end, 10);
        if (end == word.c_str() || errno == ERANGE) return std::nullopt;
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        consumed(static_cast<std::size_t>(end - word.c_str()));
        return static_cast<std::int32_t>(value);
    }

    std::optional<double> real() {
        const std::string word = next_word();
        if (word.empty()) return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str()) return std::nullopt;
        consumed(static_cast<std::size_t>(end - word.c_str()));
        return value;
    }

  private:
    static bool space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // The next run of non-blank characters, without consuming it.
    std::string next_word() {
        while (at_ < text_.size() && space(text_[at_]))
            ++at_;
        std::size_t end = at_;
        while (end < text_.size() && !space(text_[end]))
            ++end;
        // Copied into a string because strtoll and strtod need a terminating zero, which a
        // string_view does not promise.
        return std::string(text_.substr(at_, end - at_));
    }
    void consumed(std::size_t count) { at_ += count; }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<Network> from_text(std::string_view text) {
    Reader reader(text);
    Shape shape{};
    for (std::int32_t* field :
         {&shape.inputs, &shape.hidden_layers, &shape.hidden, &shape.outputs}) {
        const auto value = reader.integer();
        if (!value) return std::nullopt;
        *field = *value;
    }
    const auto count = total_weights(shape);
    if (!count) return std::nullopt;
    std::vector<double> weights;
    // Reserves room for at most 65536 weights up front; beyond that the vector grows as numbers
    // are actually read, so a large count in the header alone costs little memory.
    weights.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*count, 1 << 16)));
    for (std::int64_t i = 0; i < *count; ++i) {
        const auto w = reader.real();
        if (!w) return std::nullopt;
        weights.push_back(*w);
    }
    // Text after the last weight is ignored. with_weights checks the shape again, this time
    // including the neuron limit.
    return Network::with_weights(shape, std::move(weights));
}

} // namespace kaxo::neural
