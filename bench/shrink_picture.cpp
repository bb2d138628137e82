// Shrinks one picture file the way the preview board shows it (drawing area
// 306 x 479 unless given) and writes just the shrunk picture as a BMP file.
// shrink_vs_imagemagick.py holds the result against ImageMagick's -scale.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "compose/bmp_capture.hpp"
#include "compose/decode/picture_decoder.hpp"
#include "compose/picture_layout.hpp"
#include "compose/read_file.hpp"

int main(int argc, char** argv) {
  using namespace miaoyu::compose;
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: shrink_picture PICTURE OUT.bmp [AREA_WIDTH AREA_HEIGHT]\n";
    return 2;
  }
  const int area_width = argc == 5 ? std::atoi(argv[3]) : 306;
  const int area_height = argc == 5 ? std::atoi(argv[4]) : 479;
  auto decoded = decode_picture(read_file(argv[1]));
  auto area = Raster::create(area_width, area_height);
  if (!decoded || !area) {
    std::cerr << "shrink_picture: " << argv[1] << " does not decode, or the area is not a size\n";
    return 1;
  }
  const BackgroundPicture picture{std::move(decoded->pixels), true};
  const Placement at =
      centre_shrink_placement(area_width, area_height, picture.pixels.width(), picture.pixels.height());
  paint_background(*area, 0xF0F0F0, &picture, PictureLayout::kCentreShrink);
  Raster shrunk = *Raster::create(at.width, at.height);
  for (int y = 0; y < at.height; ++y) std::copy_n(area->row(at.y + y) + at.x, at.width, shrunk.row(y));
  const std::string bmp = encode_bmp24(shrunk);
  std::ofstream(argv[2], std::ios::binary).write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
  std::cout << at.width << "x" << at.height << "\n";
  return 0;
}
