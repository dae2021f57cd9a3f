// What the test modules share: how a module marks the few names it exports.
#pragma once

#define DXE_EXPORT extern "C" __attribute__((visibility("default")))
