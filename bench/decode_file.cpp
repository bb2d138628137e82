// Decodes one picture file the way Load picture does and says what came of
// it, so hostile_pictures.py can time each file in a process of its own and
// read its peak memory.
#include <iostream>

#include "compose/decode/picture_decoder.hpp"
#include "compose/read_file.hpp"

int main(int argc, char** argv) {
  using namespace miaoyu::compose;
  if (argc != 2) {
    std::cerr << "usage: decode_file PICTURE\n";
    return 2;
  }
  const auto picture = decode_picture(read_file(argv[1]));
  if (!picture) {
    std::cout << "failed load\n";
    return 1;
  }
  std::cout << "decoded " << picture->pixels.width() << " x " << picture->pixels.height() << '\n';
  return 0;
}
