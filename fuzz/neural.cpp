// A network weight file read as `NeuralNet` reads one, then run once.
#include "harness.h"

#include "neural.dxelib/neural.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto network = kaxo::neural::from_text({reinterpret_cast<const char*>(data), size});
    if (!network) return 0;
    const std::vector<double> inputs(static_cast<std::size_t>(network->shape().inputs), 0.5);
    const std::vector<double> desired(static_cast<std::size_t>(network->shape().outputs), 0.25);
    (void)network->run(inputs);
    network->train(inputs, desired, 0.1);
    return 0;
}
