/*
 * Maps part of a source picture onto a triangle, row by row from top to bottom. After the views
 * and vertices pass their checks, the gradients are worked out first, because the three edges take
 * their starting values and steps from them. The long edge is then walked in step with the upper
 * and afterwards the lower short edge, and each row between them goes to the scanline routine.
 * What is carried along is 1/Z, U/Z and V/Z, which change evenly across the screen where U and V
 * do not. Nothing is kept between triangles.
 */
#include "CTransformMapper.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

// Beyond this a coordinate has lost its fraction in single precision, and the walk over
// the triangle's rows would take too long to be a picture anyone asked for.
constexpr double kMaxCoordinate = 1 << 22;

// The caller answers for planes that really hold Height rows of DeltaScan bytes; that is not
// checked here. An empty texture must be refused, since holding a coordinate to its last column
// would still give an index outside it.
bool usable(const dib_info& view)
{
    return view.Width > 0 && view.Height > 0 && view.pRArray && view.pGArray && view.pBArray && view.pAArray;
}

bool usableVertex(const POINT3D& vertex)
{
    const auto& p = vertex.P3D_fl_fl;
    // A coordinate that is not a number fails the comparison with the limit, so X and Y need no
    // isfinite. Z must not be 0 because the gradients divide by it; a negative Z passes.
    return std::fabs(p.X) <= kMaxCoordinate && std::fabs(p.Y) <= kMaxCoordinate && std::isfinite(p.Z) &&
           p.Z != 0 && std::isfinite(p.U) && std::isfinite(p.V);
}

// Single precision keeps the mapper fast; a value beyond its range saturates instead of
// being converted out of range.
float narrow(double value)
{
    // Not a number fails both comparisons and comes back unchanged; the scanline routine deals
    // with it.
    return value > FLT_MAX ? FLT_MAX : value < -FLT_MAX ? -FLT_MAX : static_cast<float>(value);
}

} // namespace

bool CTransformMapper::gradients_fl_fl::init(const POINT3D* pVertices)
{
    const auto& v0 = pVertices[0].P3D_fl_fl;
    const auto& v1 = pVertices[1].P3D_fl_fl;
    const auto& v2 = pVertices[2].P3D_fl_fl;
    // Twice the signed area: (0,0), (4,0), (0,4) give 4 * -4 - 0 * -4 = -16. Either sign is
    // accepted, as the sign only tells the vertex order.
    const double area = (v1.X - v2.X) * (v0.Y - v2.Y) - (v0.X - v2.X) * (v1.Y - v2.Y);
    if (area == 0 || !std::isfinite(area))
        return false;
    const double d = 1 / area;
    double oneOverZ[3], uOverZ[3], vOverZ[3];
    for (int i = 0; i < 3; ++i) {
        const auto& p = pVertices[i].P3D_fl_fl;
        oneOverZ[i] = 1 / p.Z;
        uOverZ[i] = p.U / p.Z;
        vOverZ[i] = p.V / p.Z;
        aOneOverZ[i] = narrow(oneOverZ[i]);
        aUOverZ[i] = narrow(uOverZ[i]);
        aVOverZ[i] = narrow(vOverZ[i]);
    }
    // Slope along X of the plane through the three vertex values. With the triangle above and
    // values 0, 4, 0, which equal X, it gives -16 / -16 = 1 per pixel.
    auto dX = [&](const double* q) {
        return narrow(d * ((q[1] - q[2]) * (v0.Y - v2.Y) - (q[0] - q[2]) * (v1.Y - v2.Y)));
    };
    auto dY = [&](const double* q) {
        return narrow(-d * ((q[1] - q[2]) * (v0.X - v2.X) - (q[0] - q[2]) * (v1.X - v2.X)));
    };
    dOneOverZdX = dX(oneOverZ);
    dOneOverZdY = dY(oneOverZ);
    dUOverZdX = dX(uOverZ);
    dUOverZdY = dY(uOverZ);
    dVOverZdX = dX(vOverZ);
    dVOverZdY = dY(vOverZ);
    return true;
}

void CTransformMapper::edge_fl_fl::init(const gradients_fl_fl& Gradients, const POINT3D* pVertices, int Top,
                                        int Bottom)
{
    const auto& t = pVertices[Top].P3D_fl_fl;
    const auto& b = pVertices[Bottom].P3D_fl_fl;
    // Rounding both ends up takes in the top row and leaves out the bottom one. From Y 1.2 to 4.0
    // the edge starts at row 2 with Height 2, so it covers rows 2 and 3, and an edge starting at
    // 4.0 takes row 4.
    Y = static_cast<int>(std::ceil(t.Y));
    Height = static_cast<int>(std::ceil(b.Y)) - Y;
    // An edge without rows is never walked; its step would divide by zero.
    const double xStep = Height > 0 ? (b.X - t.X) / (b.Y - t.Y) : 0.0;
    // The vertex seldom lies on a row, so every starting value is moved from the vertex to the
    // first row: from 1.2 to row 2 that is 0.8 down, and sideways as far as the edge runs
    // meanwhile.
    const double yPrestep = Y - t.Y;
    const double x = yPrestep * xStep + t.X;
    const double xPrestep = x - t.X;
    X = narrow(x);
    XStep = narrow(xStep);
    auto start = [&](float q, float dqdx, float dqdy) {
        return narrow(q + yPrestep * dqdy + xPrestep * dqdx);
    };
    // One row down also moves xStep sideways along the edge, so both slopes count.
    auto step = [&](float dqdx, float dqdy) { return narrow(dqdx * xStep + dqdy); };
    OneOverZ = start(Gradients.aOneOverZ[Top], Gradients.dOneOverZdX, Gradients.dOneOverZdY);
    OneOverZStep = step(Gradients.dOneOverZdX, Gradients.dOneOverZdY);
    UOverZ = start(Gradients.aUOverZ[Top], Gradients.dUOverZdX, Gradients.dUOverZdY);
    UOverZStep = step(Gradients.dUOverZdX, Gradients.dUOverZdY);
    VOverZ = start(Gradients.aVOverZ[Top], Gradients.dVOverZdX, Gradients.dVOverZdY);
    VOverZStep = step(Gradients.dVOverZdX, Gradients.dVOverZdY);
}

// All values advance together; they must describe the same row when the scanline is drawn.
void CTransformMapper::edge_fl_fl::Step()
{
    X += XStep;
    ++Y;
    --Height;
    OneOverZ += OneOverZStep;
    UOverZ += UOverZStep;
    VOverZ += VOverZStep;
}

void CTransformMapper::TextureMapTriangle_div_fl_fl(const dib_info& Dest, const POINT3D* pVertices,
                                                    const dib_info& Texture)
{
    if (!usable(Dest) || !usable(Texture))
        return;
    for (int i = 0; i < 3; ++i)
        if (!usableVertex(pVertices[i]))
            return;
    gradients_fl_fl gradients;
    if (!gradients.init(pVertices))
        return;

    const float y0 = static_cast<float>(pVertices[0].P3D_fl_fl.Y);
    const float y1 = static_cast<float>(pVertices[1].P3D_fl_fl.Y);
    const float y2 = static_cast<float>(pVertices[2].P3D_fl_fl.Y);
    // The comparison numbers tell on which side the middle vertex lies.
    int top, middle, bottom, middleCompare, bottomCompare;
    if (y0 < y1) {
        if (y2 < y0) {
            top = 2, middle = 0, bottom = 1, middleCompare = 0, bottomCompare = 1;
        } else {
            top = 0;
            if (y1 < y2)
                middle = 1, bottom = 2, middleCompare = 1, bottomCompare = 2;
            else
                middle = 2, bottom = 1, middleCompare = 2, bottomCompare = 1;
        }
    } else {
        if (y2 < y1) {
            top = 2, middle = 1, bottom = 0, middleCompare = 1, bottomCompare = 0;
        } else {
            // Vertex 0 counts as 3 here, so that the order round the triangle from vertex 1 still
            // rises: 1, 2, 3.
            top = 1;
            if (y0 < y2)
                middle = 0, bottom = 2, middleCompare = 3, bottomCompare = 2;
            else
                middle = 2, bottom = 0, middleCompare = 2, bottomCompare = 3;
        }
    }

    edge_fl_fl topToBottom, topToMiddle, middleToBottom;
    // The long edge spans both halves and is never started again. With vertices at Y 0, 2 and 5
    // the short edges give rows 0 to 1 and 2 to 4, and the long edge all five.
    topToBottom.init(gradients, pVertices, top, bottom);
    topToMiddle.init(gradients, pVertices, top, middle);
    middleToBottom.init(gradients, pVertices, middle, bottom);

    // If the middle vertex follows the top one in vertex order, it lies on the right. This holds
    // for one direction of the vertices only; in the other, left and right change places and every
    // row is found to have no width.
    const bool middleIsLeft = !(bottomCompare > middleCompare);
    edge_fl_fl* left = middleIsLeft ? &topToMiddle : &topToBottom;
    edge_fl_fl* right = middleIsLeft ? &topToBottom : &topToMiddle;

    // Rows below the destination end the walk; rows above it are stepped over.
    for (int height = topToMiddle.Height; height > 0 && left->Y < Dest.Height; --height) {
        DrawScanLine(Dest, gradients, *left, *right, Texture);
        topToMiddle.Step();
        topToBottom.Step();
    }
    if (middleIsLeft)
        left = &middleToBottom;
    else
        right = &middleToBottom;
    for (int height = middleToBottom.Height; height > 0 && left->Y < Dest.Height; --height) {
        DrawScanLine(Dest, gradients, *left, *right, Texture);
        middleToBottom.Step();
        topToBottom.Step();
    }
}

void CTransformMapper::DrawScanLine(const dib_info& Dest, const gradients_fl_fl& Gradients, const edge_fl_fl& Left,
                                    const edge_fl_fl& Right, const dib_info& Texture)
{
    // Rows above the destination are left out here and not in the walk, because the edges must
    // still be stepped through them.
    if (Left.Y < 0 || Left.Y >= Dest.Height)
        return;
    // Columns are rounded up like rows: from 2.3 to 5.0 columns 3 and 4 are drawn, and a neighbour
    // starting at 5.0 takes column 5.
    const float left = std::ceil(Left.X);
    const float right = std::ceil(Right.X);
    if (!(left < right))  // no width, or not a number
        return;
    // The span is cut while still in floating point; a saturated edge value would not fit an int.
    const float xStart = left < 0 ? 0.0f : left;
    const float xEnd = right > static_cast<float>(Dest.Width) ? static_cast<float>(Dest.Width) : right;
    if (!(xStart < xEnd))
        return;
    const int x = static_cast<int>(xStart);
    const int width = static_cast<int>(xEnd) - x;

    // Measured from the unrounded edge to the first column drawn, including what was cut off: an
    // edge at -2.5 with a start at 0 gives 2.5.
    const float xPrestep = xStart - Left.X;
    float oneOverZ = Left.OneOverZ + xPrestep * Gradients.dOneOverZdX;
    float uOverZ = Left.UOverZ + xPrestep * Gradients.dUOverZdX;
    float vOverZ = Left.VOverZ + xPrestep * Gradients.dVOverZdX;

    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(Left.Y) * Dest.DeltaScan + x;
    uint8_t* r = Dest.pRArray + row;
    uint8_t* g = Dest.pGArray + row;
    uint8_t* b = Dest.pBArray + row;
    uint8_t* a = Dest.pAArray + row;
    const float maxU = static_cast<float>(Texture.Width - 1);
    const float maxV = static_cast<float>(Texture.Height - 1);
    for (int i = 0; i < width; ++i) {
        // Dividing back has to be done for each pixel: 1/Z of 0.5 and U/Z of 10 give z = 2 and u =
        // 20.
        const float z = 1 / oneOverZ;
        float u = uOverZ * z;
        float v = vOverZ * z;
        // Held inside the source; the comparisons also catch a coordinate that is not a number.
        u = !(u > 0) ? 0.0f : u > maxU ? maxU : u;
        v = !(v > 0) ? 0.0f : v > maxV ? maxV : v;
        // The casts drop the fraction, so one source pixel is taken without blending: u = 3.9
        // reads column 3.
        const std::ptrdiff_t texel =
            static_cast<std::ptrdiff_t>(static_cast<int>(v)) * Texture.DeltaScan + static_cast<int>(u);
        // The destination is overwritten, alpha included, and not composed with what it held.
        r[i] = Texture.pRArray[texel];
        g[i] = Texture.pGArray[texel];
        b[i] = Texture.pBArray[texel];
        a[i] = Texture.pAArray[texel];
        oneOverZ += Gradients.dOneOverZdX;
        uOverZ += Gradients.dUOverZdX;
        vOverZ += Gradients.dVOverZdX;
    }
}
