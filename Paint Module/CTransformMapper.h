#pragma once
#include <cstdint>

// One vertex of the texture mapper: X and Y in destination pixels, Z the perspective
// divisor (the projected w), U and V the texture coordinates in source pixels.
struct POINT3D {
    struct {
        double X = 0, Y = 0, Z = 1, U = 0, V = 0;
    } P3D_fl_fl;
};

// A quadrilateral as the two triangles (0, 1, 2) and (2, 3, 4); vertex 4 repeats vertex 0.
struct mapper_entry {
    POINT3D aVertices[5];
};

// A view of four 8-bit planes of Width x Height pixels: pixel (x, y) of a plane is at its
// pointer + y * DeltaScan + x.
struct dib_info {
    uint8_t* pRArray = nullptr;
    uint8_t* pGArray = nullptr;
    uint8_t* pBArray = nullptr;
    uint8_t* pAArray = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DeltaScan = 0;
};

// Fills triangles of a destination raster from a source raster with perspective-correct
// texture coordinates, one plane per channel. A pixel centre on an edge belongs to the
// triangle on its right and below it, so triangles sharing an edge draw it once and
// integer-cornered triangles draw their top row and left column only.
//
// Every write stays inside the destination view and every read inside the source view:
// rows and columns outside the destination are skipped and texture coordinates are held
// to the source's last column and row.
class CTransformMapper {
public:
    // What stays constant over one triangle.
    struct gradients_fl_fl {
        float aOneOverZ[3] = {};
        float aUOverZ[3] = {};
        float aVOverZ[3] = {};
        float dOneOverZdX = 0, dOneOverZdY = 0;
        float dUOverZdX = 0, dUOverZdY = 0;
        float dVOverZdX = 0, dVOverZdY = 0;

        // False for a triangle without area or with a vertex at depth 0.
        bool init(const POINT3D* pVertices);
    };

    // One edge of a triangle being walked downward.
    struct edge_fl_fl {
        float X = 0, XStep = 0;
        int Y = 0, Height = 0;
        float OneOverZ = 0, OneOverZStep = 0;
        float UOverZ = 0, UOverZStep = 0;
        float VOverZ = 0, VOverZStep = 0;

        // From the top vertex to the bottom vertex.
        void init(const gradients_fl_fl& Gradients, const POINT3D* pVertices, int Top, int Bottom);
        void Step();
    };

    // Fills the triangle of the three vertices in all four destination planes. A triangle
    // whose vertices run the other way round draws nothing.
    static void TextureMapTriangle_div_fl_fl(const dib_info& Dest, const POINT3D* pVertices, const dib_info& Texture);
    // Fills one scanline between the edges.
    static void DrawScanLine(const dib_info& Dest, const gradients_fl_fl& Gradients, const edge_fl_fl& Left,
                             const edge_fl_fl& Right, const dib_info& Texture);
};
