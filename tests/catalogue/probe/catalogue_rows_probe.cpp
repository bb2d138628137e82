// Prints the template list that the program loads from the pz.ini in the
// folder given as the first argument: a line per row, its five cells in hex,
// separated by spaces ("-" for an empty cell). The add-template script's test
// reads the rows back through the program's own loader with it.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "catalogue/catalogue_loader.hpp"
#include "support/memory_template_list.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <program folder>\n";
    return 2;
  }
  miaoyu::support::MemoryTemplateList list;
  std::ostringstream diagnostics;
  miaoyu::catalogue::load_catalogue(list, argv[1], diagnostics);
  std::cerr << diagnostics.str();
  for (int row = 0; row < list.row_count(); ++row) {
    for (int column = 0; column < miaoyu::catalogue::TemplateList::kColumnCount; ++column) {
      const std::string cell = list.cell_text(row, column);
      std::cout << (column ? " " : "");
      if (cell.empty()) std::cout << '-';
      for (const char c : cell) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        std::cout << hex;
      }
    }
    std::cout << '\n';
  }
  return 0;
}
