#pragma once

// The small 3-D toolkit of the skew and perspective renderer: four-element directions and
// positions and a 4 x 4 matrix that builds a camera and its projection.

// A direction (x, y, z, w); w is carried along by the matrix product.
struct vector_4 {
    double aElements[4] = {0, 0, 0, 0};

    vector_4() = default;
    vector_4(double x, double y, double z, double w) : aElements{x, y, z, w} {}

    double GetX() const { return aElements[0]; }
    double GetY() const { return aElements[1]; }
    double GetZ() const { return aElements[2]; }
    double GetW() const { return aElements[3]; }

    // The length of (x, y, z).
    double Length() const;
    // Scales x, y and z to unit length in place (w unchanged). A zero vector has no
    // direction and is left as it is.
    vector_4& Normalize();
};

// A position (x, y, z, w), w normally 1.
struct point_4 {
    double aElements[4] = {0, 0, 0, 1};

    point_4() = default;
    point_4(double x, double y, double z, double w) : aElements{x, y, z, w} {}

    double GetX() const { return aElements[0]; }
    double GetY() const { return aElements[1]; }
    double GetZ() const { return aElements[2]; }
    double GetW() const { return aElements[3]; }
};

// Row-major: aElements[i][j] is row i, column j. A new matrix is the identity.
class matrix_4x4 {
public:
    matrix_4x4();

    // The rotation about the unit axis by fAngle radians.
    matrix_4x4& InitWith(const vector_4& axis, double fAngle);
    // A viewing frame: rows r, u and v with the translation column (r·o, u·o, v·o) over
    // x, y and z, last row (0, 0, 0, 1).
    matrix_4x4& InitWith(const point_4& origin, const vector_4& r, const vector_4& u, const vector_4& v);

    matrix_4x4& ConcatenateXScale(double fFactor);
    matrix_4x4& ConcatenateYScale(double fFactor);
    matrix_4x4& ConcatenateXTranslation(double fAmount);
    matrix_4x4& ConcatenateYTranslation(double fAmount);

    double GetElement(int iRow, int iColumn) const { return aElements[iRow][iColumn]; }
    void SetElement(int iRow, int iColumn, double fValue) { aElements[iRow][iColumn] = fValue; }

    double aElements[4][4];
};

// The last row becomes the third row divided by the view distance.
void SetViewDistance(matrix_4x4& matrix, double fDistance);

// The full four-element products: element i is row i times all four elements.
point_4 operator*(const matrix_4x4& matrix, const point_4& point);
vector_4 operator*(const matrix_4x4& matrix, const vector_4& vector);
