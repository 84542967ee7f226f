#pragma once

#include <cmath>

namespace Engine {

/// A 2D value in canvas units (pixels of the reference canvas).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vector2 a, Vector2 b) = default;
};

/// A 3D value; the board lives in the z = 0 plane and z only travels along.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    /// Component-wise linear interpolation; t is not clamped.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

/// An RGBA colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend constexpr bool operator==(Color a, Color b) = default;
};

inline constexpr float DegreesToRadians = 3.14159265358979323846f / 180.0f;

/// A canvas number rounded to hundredths, never -0: what state dumps show, so they compare equal
/// across runs and read well.
inline double RoundToHundredths(float value) {
    const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded;
}

}  // namespace Engine
