/*
 * Plain value vectors with free operators; Vec3 * Vec3 multiplies componentwise rather than taking
 * a dot or cross product. Normalize of a zero vector returns zero, because the length is floored
 * at 1e-12 before dividing.
 */
#pragma once
// Small vector maths for the content generator.

#include <algorithm>
#include <cmath>

namespace zelkor::art {

struct Vec2 {
    double x = 0, y = 0;
};
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) { return a * (1.0 / std::max(1e-12, Length(a))); }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 Mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }
inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Smooth minimum (polynomial), radius k.
inline double SmoothMin(double a, double b, double k) {
    // When a and b differ by k or more, h is 0 or 1 and the result is the plain minimum. Closer
    // values blend and dip below both: a = b = 0 with k = 1 gives h = 0.5 and a result of -0.25.
    const double h = Clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1.0 - h);
}
// Negating both inputs and the result turns the blended minimum into a blended maximum with the
// same radius.
inline double SmoothMax(double a, double b, double k) { return -SmoothMin(-a, -b, k); }

} // namespace zelkor::art
