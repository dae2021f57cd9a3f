// Readable texts for the PDF library's error codes.
#include "pdf_document.h"

#include <hpdf.h>

#include <cstdio>

namespace kaxo::pdf {

namespace {

// Turns a numeric status of the PDF library into readable text. A lookup walks a constant table of
// code and text pairs from the top and returns the text of the first match; a code without an
// entry gets a text built on the spot that shows its number in hexadecimal, so every code yields a
// non-empty message. The table is fixed at compile time and nothing writes to it, so lookups share
// no changing state and may come in any order.
struct ErrorText {
    // The search compares this for equality only, so a code must stand here exactly as the library
    // reports it, with no masks or ranges.
    HPDF_STATUS code;
    // Points at a string literal, which lives as long as the program, so an entry owns nothing and
    // the table can be constexpr. It must not be null, because the lookup builds a std::string
    // from it.
    const char* text;
};

// The array takes its size from its entries, so a new code needs just one more line, and the order
// matters only if a code is listed twice, when the upper entry wins. Texts need not be unique:
// "unknown font name" and "invalid font" each serve two codes, so a text can't be traced back to
// one code.
constexpr ErrorText error_texts[] = {
    {HPDF_ARRAY_COUNT_ERR, "array count error"},
    {HPDF_ARRAY_ITEM_NOT_FOUND, "array item not found"},
    {HPDF_ARRAY_ITEM_UNEXPECTED_TYPE, "array item unexpected type"},
    {HPDF_BINARY_LENGTH_ERR, "binary length error"},
    {HPDF_CANNOT_GET_PALLET, "cannot get pallet"},
    {HPDF_DICT_COUNT_ERR, "dict count error"},
    {HPDF_DICT_ITEM_NOT_FOUND, "dict item not found"},
    {HPDF_DICT_ITEM_UNEXPECTED_TYPE, "dict item unexpected type"},
    {HPDF_DICT_STREAM_LENGTH_NOT_FOUND, "dict stream length not found"},
    {HPDF_DOC_ENCRYPTDICT_NOT_FOUND, "doc encryptdict not found"},
    {HPDF_DOC_INVALID_OBJECT, "doc invalid object"},
    {HPDF_DUPLICATE_REGISTRATION, "duplicate registration"},
    {HPDF_EXCEED_JWW_CODE_NUM_LIMIT, "exceed jww code num limit"},
    {HPDF_ENCRYPT_INVALID_PASSWORD, "encrypt invalid password"},
    {HPDF_ERR_UNKNOWN_CLASS, "err unknown class"},
    {HPDF_EXCEED_GSTATE_LIMIT, "too many nested graphics states"},
    {HPDF_FAILD_TO_ALLOC_MEM, "out of memory"},
    {HPDF_FILE_IO_ERROR, "file io error"},
    {HPDF_FILE_OPEN_ERROR, "file open error"},
    {HPDF_FONT_EXISTS, "font exists"},
    {HPDF_FONT_INVALID_WIDTHS_TABLE, "unknown font name"},
    {HPDF_INVALID_AFM_HEADER, "invalid afm header"},
    {HPDF_INVALID_ANNOTATION, "invalid annotation"},
    {HPDF_INVALID_BIT_PER_COMPONENT, "invalid bit per component"},
    {HPDF_INVALID_CHAR_MATRICS_DATA, "invalid char matrics data"},
    {HPDF_INVALID_COLOR_SPACE, "invalid color space"},
    {HPDF_INVALID_COMPRESSION_MODE, "invalid compression mode"},
    {HPDF_INVALID_DATE_TIME, "invalid date time"},
    {HPDF_INVALID_DESTINATION, "invalid destination"},
    {HPDF_INVALID_DOCUMENT, "invalid document"},
    {HPDF_INVALID_DOCUMENT_STATE, "invalid document state"},
    {HPDF_INVALID_ENCODER, "invalid encoder"},
    {HPDF_INVALID_ENCODER_TYPE, "invalid encoder type"},
    {HPDF_INVALID_ENCODING_NAME, "unknown encoding"},
    {HPDF_INVALID_ENCRYPT_KEY_LEN, "invalid encrypt key len"},
    {HPDF_INVALID_FONTDEF_DATA, "invalid fontdef data"},
    {HPDF_INVALID_FONTDEF_TYPE, "invalid fontdef type"},
    {HPDF_INVALID_FONT_NAME, "unknown font name"},
    {HPDF_INVALID_IMAGE, "invalid image"},
    {HPDF_INVALID_JPEG_DATA, "invalid JPEG data"},
    {HPDF_INVALID_N_DATA, "invalid n data"},
    {HPDF_INVALID_OBJECT, "invalid object"},
    {HPDF_INVALID_OBJ_ID, "invalid obj id"},
    {HPDF_INVALID_OPERATION, "invalid operation"},
    {HPDF_INVALID_OUTLINE, "invalid bookmark"},
    {HPDF_INVALID_PAGE, "invalid page"},
    {HPDF_INVALID_PAGES, "invalid pages"},
    {HPDF_INVALID_PARAMETER, "invalid parameter"},
    {HPDF_INVALID_PNG_IMAGE, "invalid PNG image"},
    {HPDF_INVALID_STREAM, "invalid stream"},
    {HPDF_MISSING_FILE_NAME_ENTRY, "missing file name entry"},
    {HPDF_INVALID_TTC_FILE, "invalid ttc file"},
    {HPDF_INVALID_TTC_INDEX, "invalid ttc index"},
    {HPDF_INVALID_WX_DATA, "invalid wx data"},
    {HPDF_ITEM_NOT_FOUND, "item not found"},
    {HPDF_LIBPNG_ERROR, "damaged PNG image"},
    {HPDF_NAME_INVALID_VALUE, "name invalid value"},
    {HPDF_NAME_OUT_OF_RANGE, "name out of range"},
    {HPDF_PAGE_INVALID_PARAM_COUNT, "page invalid param count"},
    {HPDF_PAGES_MISSING_KIDS_ENTRY, "pages missing kids entry"},
    {HPDF_PAGE_CANNOT_FIND_OBJECT, "page cannot find object"},
    {HPDF_PAGE_CANNOT_GET_ROOT_PAGES, "page cannot get root pages"},
    {HPDF_PAGE_CANNOT_RESTORE_GSTATE, "page cannot restore gstate"},
    {HPDF_PAGE_CANNOT_SET_PARENT, "page cannot set parent"},
    {HPDF_PAGE_FONT_NOT_FOUND, "page font not found"},
    {HPDF_PAGE_INVALID_FONT, "invalid font"},
    {HPDF_PAGE_INVALID_FONT_SIZE, "invalid font size"},
    {HPDF_PAGE_INVALID_GMODE,
     "not allowed in the current drawing mode (a path begins with a move)"},
    {HPDF_PAGE_INVALID_INDEX, "page invalid index"},
    {HPDF_PAGE_INVALID_ROTATE_VALUE, "page invalid rotate value"},
    {HPDF_PAGE_INVALID_SIZE, "invalid page size"},
    {HPDF_PAGE_INVALID_XOBJECT, "page invalid xobject"},
    {HPDF_PAGE_OUT_OF_RANGE, "value out of range"},
    {HPDF_REAL_OUT_OF_RANGE, "number out of range"},
    {HPDF_STREAM_EOF, "stream eof"},
    {HPDF_STREAM_READLN_CONTINUE, "stream readln continue"},
    {HPDF_STRING_OUT_OF_RANGE, "text too long"},
    {HPDF_THIS_FUNC_WAS_SKIPPED, "this func was skipped"},
    {HPDF_TTF_CANNOT_EMBEDDING_FONT, "ttf cannot embedding font"},
    {HPDF_TTF_INVALID_CMAP, "ttf invalid cmap"},
    {HPDF_TTF_INVALID_FOMAT, "ttf invalid fomat"},
    {HPDF_TTF_MISSING_TABLE, "ttf missing table"},
    {HPDF_UNSUPPORTED_FONT_TYPE, "unsupported font type"},
    {HPDF_UNSUPPORTED_FUNC, "unsupported func"},
    {HPDF_UNSUPPORTED_JPEG_FORMAT, "unsupported JPEG format"},
    {HPDF_UNSUPPORTED_TYPE1_FONT, "unsupported type1 font"},
    {HPDF_XREF_COUNT_ERR, "xref count error"},
    {HPDF_ZLIB_ERROR, "compression error"},
    {HPDF_INVALID_PAGE_INDEX, "invalid page index"},
    {HPDF_INVALID_URI, "invalid uri"},
    {HPDF_PAGE_LAYOUT_OUT_OF_RANGE, "page layout out of range"},
    {HPDF_PAGE_MODE_OUT_OF_RANGE, "page mode out of range"},
    {HPDF_PAGE_NUM_STYLE_OUT_OF_RANGE, "page num style out of range"},
    {HPDF_ANNOT_INVALID_ICON, "annot invalid icon"},
    {HPDF_ANNOT_INVALID_BORDER_STYLE, "annot invalid border style"},
    {HPDF_PAGE_INVALID_DIRECTION, "page invalid direction"},
    {HPDF_INVALID_FONT, "invalid font"},
    {HPDF_PAGE_INSUFFICIENT_SPACE, "page insufficient space"},
    {HPDF_PAGE_INVALID_DISPLAY_TIME, "page invalid display time"},
    {HPDF_PAGE_INVALID_TRANSITION_TIME, "page invalid transition time"},
    {HPDF_INVALID_PAGE_SLIDESHOW_TYPE, "invalid page slideshow type"},
    {HPDF_EXT_GSTATE_OUT_OF_RANGE, "ext gstate out of range"},
    {HPDF_INVALID_EXT_GSTATE, "invalid ext gstate"},
    {HPDF_EXT_GSTATE_READ_ONLY, "ext gstate read only"},
    {HPDF_INVALID_U3D_DATA, "invalid u3d data"},
    {HPDF_NAME_CANNOT_GET_NAMES, "name cannot get names"},
    {HPDF_INVALID_ICC_COMPONENT_NUM, "invalid icc component num"},
};

} // namespace

// Takes a plain unsigned long, as the shared header declares it, so callers need not include the
// library's header. Success, code 0, has no entry either and would come out as "unknown error
// 0x0000", so ask only about a status that is a failure.
std::string library_error_text(unsigned long code) {
    // A linear scan is enough for a table this short. The return copies the literal into a new
    // string that belongs to the caller.
    for (const ErrorText& e : error_texts)
        if (e.code == code) return e.text;
    // Room for the longest case: 16 characters of fixed text, up to 16 hexadecimal digits for a
    // 64-bit unsigned long and the closing null make 33.
    char text[48];
    // At least four digits, padded with zeros, and more when the value needs them: 0x2A gives
    // "unknown error 0x002A" and 0x12345 gives "unknown error 0x12345".
    std::snprintf(text, sizeof text, "unknown error 0x%04lX", code);
    // The characters are copied into the returned std::string before the local buffer goes away.
    return text;
}

} // namespace kaxo::pdf
