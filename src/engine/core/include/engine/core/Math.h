#pragma once

#include <cmath>

namespace Engine {

/// A 2D value in canvas units (pixels of the reference canvas).
struct Vector2 {
    float X = 0.0f;
    float Y = 0.0f;

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.X - b.X, a.Y - b.Y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.X * s, a.Y * s}; }
    friend constexpr bool operator==(Vector2 a, Vector2 b) = default;
};

/// A 3D value; the board lives in the z = 0 plane and z only travels along.
struct Vector3 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) = default;

    float Magnitude() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    /// Component-wise linear interpolation; t is not clamped.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

/// An RGBA colour, each channel 0..1.
struct Color {
    float R = 1.0f;
    float G = 1.0f;
    float B = 1.0f;
    float A = 1.0f;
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
