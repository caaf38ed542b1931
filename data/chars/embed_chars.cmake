# Writes OUT, a C++ source holding the text of ART as kCharsArt.
file(READ ${ART} art)
file(WRITE ${OUT}
  "// Made from data/chars/chars.txt when building; edit that file instead.\n"
  "#include \"data/chars/chars_art.h\"\n"
  "namespace pc { const char* const kCharsArt = R\"CHARS(${art})CHARS\"; }\n")
