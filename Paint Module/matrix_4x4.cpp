/*
 * Builds rotation and viewing matrices and multiplies them with column points and directions. The
 * concatenating methods change rows in place, which equals multiplying by the new transform from
 * the left, so it acts after what the matrix already does. SetViewDistance overwrites the last
 * row, which the translations read, so translating before or after it gives different pictures.
 */
#include "matrix_4x4.h"

#include <cmath>

double vector_4::Length() const
{
    return std::sqrt(aElements[0] * aElements[0] + aElements[1] * aElements[1] + aElements[2] * aElements[2]);
}

vector_4& vector_4::Normalize()
{
    const double length = Length();
    // Dividing by a zero length would fill the elements with NaN.
    if (length > 0) {
        for (int i = 0; i < 3; ++i)
            aElements[i] /= length;
    }
    return *this;
}

matrix_4x4::matrix_4x4()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            aElements[i][j] = i == j ? 1.0 : 0.0;
}

matrix_4x4& matrix_4x4::InitWith(const vector_4& axis, double fAngle)
{
    const double x = axis.GetX(), y = axis.GetY(), z = axis.GetZ();
    const double s = std::sin(fAngle), c = std::cos(fAngle), k = 1 - c;
    // The axis must already be of unit length. About (0, 0, 1) by a quarter turn, s = 1 and c = 0,
    // so (1, 0, 0) goes to (0, 1, 0).
    const double rows[4][4] = {
        {x * x + (1 - x * x) * c, x * y * k - s * z, s * y + x * z * k, 0},
        {x * y * k + s * z, y * y + (1 - y * y) * c, y * z * k - s * x, 0},
        {x * z * k - s * y, y * z * k + s * x, (1 - z * z) * c + z * z, 0},
        {0, 0, 0, 1},
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            aElements[i][j] = rows[i][j];
    return *this;
}

matrix_4x4& matrix_4x4::InitWith(const point_4& origin, const vector_4& r, const vector_4& u, const vector_4& v)
{
    const vector_4* axes[3] = {&r, &u, &v};
    for (int i = 0; i < 3; ++i) {
        double dot = 0;
        for (int j = 0; j < 3; ++j) {
            aElements[i][j] = axes[i]->aElements[j];
            dot += axes[i]->aElements[j] * origin.aElements[j];
        }
        // The dot product is added, not subtracted: a point p comes out as r·(p + origin) in x.
        aElements[i][3] = dot;
    }
    for (int j = 0; j < 4; ++j)
        aElements[3][j] = j == 3 ? 1.0 : 0.0;
    return *this;
}

matrix_4x4& matrix_4x4::ConcatenateXScale(double fFactor)
{
    for (double& e : aElements[0])
        e *= fFactor;
    return *this;
}

matrix_4x4& matrix_4x4::ConcatenateYScale(double fFactor)
{
    for (double& e : aElements[1])
        e *= fFactor;
    return *this;
}

matrix_4x4& matrix_4x4::ConcatenateXTranslation(double fAmount)
{
    // With last row (0, 0, 0, 1) this shifts x by fAmount; after SetViewDistance it shifts by
    // fAmount times w, a constant shift once x is divided by w.
    for (int j = 0; j < 4; ++j)
        aElements[0][j] += fAmount * aElements[3][j];
    return *this;
}

matrix_4x4& matrix_4x4::ConcatenateYTranslation(double fAmount)
{
    for (int j = 0; j < 4; ++j)
        aElements[1][j] += fAmount * aElements[3][j];
    return *this;
}

void SetViewDistance(matrix_4x4& matrix, double fDistance)
{
    // The distance must not be zero. With distance 100, a z of 200 gives w = 2, which halves the
    // size once divided.
    for (int j = 0; j < 4; ++j)
        matrix.aElements[3][j] = matrix.aElements[2][j] / fDistance;
}

namespace {

template <typename T>
T multiply(const matrix_4x4& matrix, const T& in)
{
    T out;
    for (int i = 0; i < 4; ++i) {
        double sum = 0;
        for (int j = 0; j < 4; ++j)
            sum += matrix.aElements[i][j] * in.aElements[j];
        out.aElements[i] = sum;
    }
    return out;
}

} // namespace

point_4 operator*(const matrix_4x4& matrix, const point_4& point)
{
    return multiply(matrix, point);
}

vector_4 operator*(const matrix_4x4& matrix, const vector_4& vector)
{
    return multiply(matrix, vector);
}
