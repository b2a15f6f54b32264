// Build tool: writes the window icon's images as C++ arrays of 0xAARRGGBB pixels, so that the
// program shows its icon without decoding an image at start (in Qt 6.4 decoding one PNG maps
// every image-format plugin, the SVG library among them).
//
//   mt-write-icon-pixels OUTPUT.cpp SIZE=IMAGE.png...
//
// Each image must be square, SIZE pixels on a side. OUTPUT.cpp defines MainIconPixels()
// (app/MainIcon.h) with the images in the order given.

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kFailed = 1;

void Complain(const std::string& why)
{
    std::fprintf(stderr, "mt-write-icon-pixels: %s\n", why.c_str());
}

// The array of one image, 8 pixels a line; false when the image does not fit its size.
bool WriteImage(std::ostream& out, int size, const QString& path)
{
    QImage image(path);
    if (image.isNull()) {
        Complain("cannot read " + path.toStdString());
        return false;
    }
    if (image.width() != size || image.height() != size) {
        Complain(path.toStdString() + " is not " + std::to_string(size) + " pixels square");
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    out << "constexpr std::uint32_t kPixels" << size << "[] = {";
    char hex[16];
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            std::snprintf(hex, sizeof hex, "0x%08x,", static_cast<unsigned>(row[x]));
            out << (((y * size + x) % 8 == 0) ? "\n    " : " ") << hex;
        }
    }
    out << "\n};\n\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mt-write-icon-pixels OUTPUT.cpp SIZE=IMAGE.png...\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Made at build time by mt-write-icon-pixels; do not edit.\n\n"
           "#include \"app/MainIcon.h\"\n\n"
           "namespace {\n\n";
    std::string table;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        int size = 0;
        try {
            size = std::stoi(argument.substr(0, equals));
        } catch (const std::exception&) {
            size = 0;
        }
        if (equals == std::string::npos || size <= 0) {
            Complain("not SIZE=IMAGE.png: " + argument);
            return kFailed;
        }
        if (!WriteImage(out, size, QString::fromStdString(argument.substr(equals + 1))))
            return kFailed;
        table += "    {" + std::to_string(size) + ", kPixels" + std::to_string(size) + "},\n";
    }
    out << "constexpr TIconPixels kImages[] = {\n" << table << "};\n\n"
        << "}  // namespace\n\n"
        << "std::span<const TIconPixels> MainIconPixels()\n{\n    return kImages;\n}\n";

    // Written whole or not at all, so that a failed run leaves no half file behind.
    const std::string path = argv[1];
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            Complain("cannot write " + temporary);
            return kFailed;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        Complain("cannot write " + path);
        return kFailed;
    }
    return 0;
}
