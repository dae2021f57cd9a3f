// A small fully connected feed-forward network of sigmoid neurons, trained by plain
// backpropagation, and its text weight file. Weights run layer by layer from the first hidden
// layer to the outputs; each neuron has its bias weight first, applied to a constant input of
// -1, then one weight for each neuron of the layer before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kaxo::neural {

struct Shape {
    std::int32_t inputs;
    std::int32_t hidden_layers;
    std::int32_t hidden; // neurons per hidden layer
    std::int32_t outputs;
};

// The largest network accepted, in weights and in neuron outputs: far beyond what a script can
// train, and small enough that every count fits in 32 bits and the memory is there.
inline constexpr std::int64_t max_weights = std::int64_t{1} << 25;
inline constexpr std::int64_t max_neurons = std::int64_t{1} << 25;

// Weight and neuron counts, or nothing when the shape is not a network or is too large.
std::optional<std::int64_t> total_weights(const Shape& shape);
std::optional<std::int64_t> total_neurons(const Shape& shape);

class Network {
  public:
    // A network whose weights are drawn from the C library's rand() in weight order, each
    // rand() / RAND_MAX - 0.5; nothing when the shape is refused. Allocation failures throw
    // std::bad_alloc.
    static std::optional<Network> random(const Shape& shape);
    // A network with the given weights; nothing when the shape is refused or the count is wrong.
    static std::optional<Network> with_weights(const Shape& shape, std::vector<double> weights);

    const Shape& shape() const { return shape_; }
    std::span<const double> weights() const { return weights_; }
    // Every neuron's last output: the inputs, each hidden layer, the outputs.
    std::span<const double> neurons() const { return neurons_; }

    // `inputs` must hold shape().inputs values; returns the outputs.
    std::span<const double> run(std::span<const double> inputs);
    // One backpropagation step towards `desired` (shape().outputs values).
    void train(std::span<const double> inputs, std::span<const double> desired, double rate);

  private:
    Network(const Shape& shape, std::vector<double> weights, std::size_t neurons);

    Shape shape_;
    std::vector<double> weights_;
    std::vector<double> neurons_;
    std::vector<double> deltas_; // one for each hidden and output neuron
};

// The weight file: "inputs hidden_layers hidden outputs", then " %.20e" for every weight, with
// no line end.
std::string to_text(const Network& network);
// Reads a weight file; nothing when it holds no network (bad or refused sizes, too few weights).
std::optional<Network> from_text(std::string_view text);

} // namespace kaxo::neural
