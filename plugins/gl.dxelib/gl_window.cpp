#include "gl_window.h"

// The extension loader's header must come before any other GL header.
#include <GL/glew.h>

#include <GLFW/glfw3.h>

namespace kaxo::gl {

namespace {

constexpr int multisample_count = 4;
constexpr int context_major = 2;
constexpr int context_minor = 1;
constexpr const char* window_title = "Kaxo GL";

// The window that drawing and swaps go to: the newest one. Empty when no window is open, so
// that a swap never reaches a closed window.
GLFWwindow* gl_window = nullptr;

} // namespace

const char* open_window() {
    glewExperimental = GL_TRUE;
    if (!glfwInit()) return "Failed to initialize GLFW";
    glfwWindowHint(GLFW_SAMPLES, multisample_count);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, context_major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, context_minor);
    gl_window = glfwCreateWindow(window_width, window_height, window_title, nullptr, nullptr);
    if (!gl_window) return "Failed to open GLFW window.";
    glfwMakeContextCurrent(gl_window);
    if (glewInit() != GLEW_OK) return "Failed to initialize GLEW";
    return nullptr;
}

void close_windows() {
    glfwTerminate();
    gl_window = nullptr;
}

bool window_open() {
    return gl_window != nullptr;
}

void swap_buffers() {
    if (gl_window) glfwSwapBuffers(gl_window);
}

} // namespace kaxo::gl
