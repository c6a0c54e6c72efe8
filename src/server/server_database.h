#pragma once
// TServerDataBase: the web administration's news records. Nothing fills it yet.
#include <string>
#include <vector>

namespace qorvex {

struct TServerNews {
  std::string Date;
  std::string Title;
  std::string Text;
};

struct TServerDataBase {
  std::vector<TServerNews> News;
};

}  // namespace qorvex
