#pragma once
#include <QCursor>

#include <array>
#include <filesystem>
#include <optional>

// The thirteen cursors the canvas, its tools and the page objects ask for by number:
// 0 to 3 resize arrows, 4 to 7 rotation (the images in reverse: 4 is "Arrow_Rotate4.tif"),
// 8 refusal, 9 the ninth handle, 10 lock, 11 and 12 horizontal and vertical guide line.
// Each is made from its picture in Resources with its hot spot at the picture's centre.
class FOLCursorTable {
public:
    static constexpr int kCount = 13;
    // The picture of each number.
    static const char* imageName(int number);

    // createCursors: loads every picture of the application folder's Resources; a picture
    // that does not load leaves its cursor unset.
    void createCursors(const std::filesystem::path& applicationFolder);
    // releaseCursors.
    void releaseCursors();
    // getCursor: none for a number outside 0..12 or a cursor that is not set.
    std::optional<QCursor> getCursor(int number) const;

private:
    std::array<std::optional<QCursor>, kCount> m_cursors;
};
