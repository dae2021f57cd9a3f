/*
 * Checks a feed-forward network of sigmoid neurons, from the arithmetic of its shape to learning.
 * A shape fixes how many weights a network holds, and networks are built from one with random or
 * given weights, or from text that lists the four sizes and then the weights. Bad sizes and
 * unreadable text give a false result, so the tests assert each network before using it. Outputs
 * are compared with values worked out by hand, and training with a numerical gradient.
 */
#include "neural.dxelib/neural.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace kaxo::neural;

TEST(NeuralShape, CountsWeightsAndNeurons) {
    // Each neuron has one weight per input and one for its bias: (2 + 1) * 3 + (3 + 1) * 1 = 13.
    // Inputs count as neurons: 2 + 3 + 1 = 6.
    EXPECT_EQ(total_weights({2, 1, 3, 1}), 13);
    EXPECT_EQ(total_neurons({2, 1, 3, 1}), 6);
    EXPECT_EQ(total_weights({2, 0, 99, 3}), 9); // no hidden layer: its size plays no part
    EXPECT_EQ(total_weights({3, 2, 4, 2}), 4 * 4 + 5 * 4 + 5 * 2);
}

TEST(NeuralShape, RefusesBadAndOverflowingSizes) {
    // With -1 inputs the formula gives (-1 + 1) * 1 = 0 weights, nothing negative, so the sizes
    // themselves have to be checked. A hidden size of 0 is refused just where there are hidden
    // layers.
    const Shape bad[] = {{0, 1, 3, 1},
                         {2, 1, 0, 1},
                         {2, 1, 3, 0},
                         {-1, 0, 0, 1},
                         {2, -1, 3, 1},
                         {2147483647, 0, 0, 2147483647},
                         {2, 2147483647, 2147483647, 1},
                         {2, 2147483647, 2, 1},
                         {1, 3, 6000, 1}}; // 2 · 6000² weights: too large
    for (const Shape& s : bad) {
        EXPECT_FALSE(total_weights(s)) << s.inputs << ' ' << s.hidden_layers << ' ' << s.hidden;
        EXPECT_FALSE(Network::random(s));
    }
}

TEST(Neural, HandWrittenWeightsGiveWorkedOutputs) {
    // One output over two inputs: sigmoid(-0.5 + x1 + x2).
    auto flat = from_text("2 0 0 1 0.5 1 1");
    ASSERT_TRUE(flat);
    const double in[] = {1.0, 0.0};
    EXPECT_NEAR(flat->run(in)[0], 0.6224593312018546, 1e-12);

    // Hidden neuron sigmoid(0 · -1 + 2x), output sigmoid(1 · -1 + 3h).
    auto deep = from_text("1 1 1 1\n 0 2\n 1 3");
    ASSERT_TRUE(deep);
    const double one[] = {1.0};
    EXPECT_NEAR(deep->run(one)[0], 0.8378600504558764, 1e-12);
    ASSERT_EQ(deep->neurons().size(), 3u);
    EXPECT_EQ(deep->neurons()[0], 1.0);
    EXPECT_NEAR(deep->neurons()[1], 1.0 / (1.0 + std::exp(-2.0)), 1e-12);
}

TEST(Neural, WeightFileRoundTripsInItsExactFormat) {
    auto net = Network::with_weights({2, 0, 0, 1}, {0.5, -1.25, 3.0});
    ASSERT_TRUE(net);
    const std::string text = to_text(*net);
    EXPECT_EQ(text, "2 0 0 1 5.00000000000000000000e-01 -1.25000000000000000000e+00 "
                    "3.00000000000000000000e+00");
    std::srand(7);
    auto random = Network::random({3, 2, 4, 2});
    ASSERT_TRUE(random);
    auto back = from_text(to_text(*random));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->weights().size(), random->weights().size());
    for (std::size_t i = 0; i < back->weights().size(); ++i)
        EXPECT_EQ(back->weights()[i], random->weights()[i]);
}

TEST(Neural, UnreadableWeightFiles) {
    const char* texts[] = {"",
                           "2 0 0",
                           "2 0 0 1 0.5 1",
                           "2 0 0 1 0.5 x 1",
                           "-2 0 0 1 1 1 1",
                           "99999999999 0 0 1 1",
                           "1 1 0 1 1 1 1 1",
                           "GIF89a"};
    for (const char* t : texts)
        EXPECT_FALSE(from_text(t)) << t;
    // Extra weights after the last one are ignored, as a reader of the sizes' count does.
    EXPECT_TRUE(from_text("1 0 0 1 1 1 1 1"));
}

// The squared error of the network's outputs towards `desired`.
double loss(Network& net, const std::vector<double>& in, const std::vector<double>& desired) {
    const auto out = net.run(in);
    double sum = 0;
    // The factor 0.5 cancels the 2 of the square, so the derivative by an output is simply out -
    // desired.
    for (std::size_t i = 0; i < desired.size(); ++i)
        sum += 0.5 * (desired[i] - out[i]) * (desired[i] - out[i]);
    return sum;
}

TEST(Neural, TrainingStepFollowsTheGradient) {
    std::srand(11);
    auto net = Network::random({3, 2, 4, 2});
    ASSERT_TRUE(net);
    const std::vector<double> in = {0.3, -0.8, 0.5}, desired = {0.9, 0.1};
    const double rate = 1e-3;
    // A copy, so that `net` keeps the weights from before the step.
    Network trained = *net;
    trained.train(in, desired, rate);
    for (std::size_t i = 0; i < net->weights().size(); ++i) {
        // The numerical gradient of each weight against the step that training took.
        constexpr double h = 1e-6;
        std::vector<double> plus(net->weights().begin(), net->weights().end()), minus = plus;
        plus[i] += h;
        minus[i] -= h;
        auto a = Network::with_weights(net->shape(), plus);
        auto b = Network::with_weights(net->shape(), minus);
        // Central difference: the weight is moved both ways by h, which cancels the error of first
        // order in h.
        const double gradient = (loss(*a, in, desired) - loss(*b, in, desired)) / (2 * h);
        EXPECT_NEAR(trained.weights()[i] - net->weights()[i], -rate * gradient, 1e-9) << i;
    }
}

TEST(Neural, LearnsXor) {
    std::srand(3);
    // XOR cannot be separated without a hidden layer; four hidden neurons make 3 * 4 + 5 = 17
    // weights.
    auto net = Network::random({2, 1, 4, 1});
    ASSERT_TRUE(net);
    const double cases[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int round = 0; round < 4000; ++round)
        for (const auto& c : cases)
            net->train(std::vector<double>{c[0], c[1]}, std::vector<double>{c[2]}, 2.0);
    for (const auto& c : cases)
        EXPECT_NEAR(net->run(std::vector<double>{c[0], c[1]})[0], c[2], 0.1);
}
