// PDFGen: constants, sizes, drawing before and after the first page, and the messages.
// program: linux
// expect: ^>>> init_genpdf$
Include("check.js");

function Setup() {
    CheckEqual(typeof PDF_ALIGN_LEFT, "object", "constants are objects");
    Check(PDF_ALIGN_LEFT !== 0 && PDF_ALIGN_LEFT == 0, "a Number object");
    CheckEqual(String(PDF_TIMES_OBLIQUE), "Times-Italic");
    CheckEqual(+PDF_A3_HEIGHT, 1190.5511474609375);

    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    CheckEqual(pdf.width, 595.2755737304688);
    CheckEqual(pdf.height, 841.8897705078125);
    CheckThrows(function () { new PDFGen(0.5, 100); }, "Invalid PDF size: negative");
    CheckThrows(function () { new PDFGen(100, NaN); }, "Invalid PDF size: negative");
    CheckEqual(PDFGen.length, 2);
    CheckEqual(PDFGen.prototype.AddCubicBezier.length, 10);

    var black = 0xFF000000;
    CheckThrows(function () { pdf.AddLine(0, 0, 10, 10, 1, black); }, "Could not add line: ");
    CheckThrows(function () { pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "x"); }, "Could not add bookmark: ");
    CheckThrows(function () { pdf.PageSetSize(100, 100); }, "Could not set page size: ");
    pdf.AppendPage();
    pdf.AddLine(0, 0, 10, 10, 1, black);
    Check(pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "Top") >= 0, "bookmark id");
    CheckThrows(function () { pdf.AddBookmark(99, "x"); }, "Could not add bookmark: no bookmark with id 99");

    CheckThrows(function () { pdf.SetFont("Comic"); }, "Could not set font to 'Comic': ");
    pdf.SetFont(PDF_HELVETICA);
    var w = pdf.GetFontTextWidth(PDF_COURIER, "abcd", 10);
    CheckEqual(w, 24, "Courier glyphs are 600 units wide");
    Check(pdf.GetFontTextWidth(PDF_HELVETICA_BOLD, "abcd", 10) !== w, "another font measures otherwise");
    CheckThrows(function () { pdf.GetFontTextWidth("Nope", "abcd", 10); }, "Could not get text width: ");
    CheckEqual(pdf.AddTextWrap("one two three four", 10, 50, 700, black, 1000, PDF_ALIGN_LEFT), 10, "one line");
    CheckEqual(pdf.AddTextWrap("one two three four", 10, 50, 700, black, 30, PDF_ALIGN_NO_WRITE), 40,
               "four lines, nothing drawn");
    CheckThrows(function () { pdf.AddText("x", 0, 0, 0, black); }, "Could not add text: ");

    CheckThrows(function () { pdf.AddPolygon(5, 1, black); }, "Array expected");
    CheckThrows(function () { pdf.AddPolygon([[1, 2], [3]], 1, black); }, "Points must have two values");
    pdf.AddPolygon([], 1, black);
    pdf.AddFilledPolygon([[40000, 10.7], [20, 30], [50, 5]], 1, black);
    CheckThrows(function () { pdf.AddCustomPath([["m", 1, 2, 3, 4, 5]], 1, black, 0); },
                "Path ops must have 7 values");
    CheckThrows(function () { pdf.AddCustomPath([["", 1, 2, 3, 4, 5, 6]], 1, black, 0); }, "Empty op!");
    CheckThrows(function () { pdf.AddCustomPath([["m", 1, 2, 0, 0, 0, 0], ["x", 0, 0, 0, 0, 0, 0]], 1, black, 0); },
                "Could not add path: unknown path operation 'x'");
    CheckThrows(function () { pdf.AddCustomPath([["l", 1, 2, 0, 0, 0, 0]], 1, black, 0); },
                "Could not add path: ");
    CheckThrows(function () { pdf.AddCustomPath(7, 1, black, 0); }, "Array expected");
    CheckThrows(function () { pdf.AddRgb(0, 0, 10, 10, {}); }, "Bitmap expected.");
    CheckThrows(function () { pdf.AddImageFile(0, 0, 10, 10, "missing.png"); },
                "Could not add image 'missing.png': No such file or directory");
    CheckThrows(function () { pdf.AddImageFile(0, 0, 10, 10, "test.js"); }, "Could not add image 'test.js': ");
    // Pictures that begin as PNG and BMP files do but are none.
    var fake = new File("fake.png", "w");
    [0x89, 0x50, 0x4E, 0x47, 13, 10, 26, 10, 1, 2, 3].forEach(function (b) { fake.WriteByte(b); });
    fake.Close();
    CheckThrows(function () { pdf.AddImageFile(0, 0, 10, 10, "fake.png"); },
                "Could not add image 'fake.png': damaged or unsupported png image");
    fake = new File("fake.bmp", "w");
    fake.WriteString("BM and no more");
    fake.Close();
    CheckThrows(function () { pdf.AddImageFile(0, 0, 10, 10, "fake.bmp"); },
                "Could not add image 'fake.bmp': damaged or unsupported bmp image");
    CheckThrows(function () { pdf.AddBarcode(PDF_BARCODE_39, 0, 0, 100, 20, "\u00e9\u00e9", black); },
                "Could not add barcode: ");
    CheckThrows(function () { pdf.AddBarcode(7, 0, 0, 100, 20, "A", black); }, "Could not add barcode: ");
    CheckThrows(function () { pdf.Save("no/such/dir/x.pdf"); }, "Could not save PDF to 'no/such/dir/x.pdf': ");
    CheckThrows(function () { pdf.Save("/dev/full"); }, "Could not save PDF to '/dev/full': No space left on device");

    // After all of these failures the document still draws and saves, more than once.
    pdf.AddText("still usable", 12, 50, 600, black);
    pdf.Save("a.pdf");
    pdf.AddCircle(100, 100, 20, 1, black, 0xFFFF0000);
    pdf.Save("a.pdf");
    Check(new File("a.pdf", "r").ReadBytes().length > 500, "saved");
    Pass();
}
