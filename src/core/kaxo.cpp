/*
 * Defines the program's one record, with helpers for its tick counter and owned texts.
 */
#include "core/kaxo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

extern "C" {
KaxoRecord Kaxo;
}

namespace kaxo {

kaxo_ticks_t ticks() noexcept {
    return std::atomic_ref<kaxo_ticks_t>(Kaxo.ticks).load(std::memory_order_relaxed);
}

void reset_ticks() noexcept {
    std::atomic_ref<kaxo_ticks_t>(Kaxo.ticks).store(0, std::memory_order_relaxed);
}

void set_owned_text(char*& field, const char* text) noexcept {
    // Freed before the copy, so `text` must not point into `field`.
    std::free(field);
    field = text ? strdup(text) : nullptr;
}

} // namespace kaxo
