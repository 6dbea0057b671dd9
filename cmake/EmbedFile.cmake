# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DHEADER=<include> -P EmbedFile.cmake
# Writes a source file whose function returns the input file's bytes.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
                     bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
     "// Generated from ${INPUT} by EmbedFile.cmake.\n#include \"${HEADER}\"\n\nnamespace {\n"
     "const unsigned char kBytes[] = {\n${bytes}0};\n}\n\n"
     "const std::string& ${FUNCTION}() {\n"
     "    static const std::string text(reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1);\n"
     "    return text;\n}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
