// PDFGen: a one-page document with a title, wrapped text, shapes, a barcode and a bookmark.
// The files it makes go where OutputPath() says.
Include(ARGS[0].replace(/[^\/\\]*$/, "") + "lib/output.js");
function Setup() {
    var black = Color(0, 0, 0), blue = Color(0, 80, 200);
    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    pdf.AppendPage();
    pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "Hello");
    pdf.SetFont(PDF_HELVETICA_BOLD);
    pdf.AddText("Hello from Kaxo", 28, 50, 770, blue);
    pdf.SetFont(PDF_TIMES);
    pdf.AddTextWrap("This page was written by a script. Text wraps to the width it is given and " +
                    "can be aligned left, right, centred or justified.", 12, 50, 730, black, 300,
                    PDF_ALIGN_JUSTIFY);
    pdf.AddFilledRectangle(50, 600, 120, 60, 0, Color(255, 200, 0));
    pdf.AddCircle(250, 630, 30, 2, black, Color(200, 0, 0));
    pdf.AddBarcode(PDF_BARCODE_128A, 50, 500, 200, 50, "KAXO", black);
    pdf.Save(OutputPath("hello.pdf"));
    Println("wrote " + OutputPath("hello.pdf"));
    Stop();
}

function Loop() {}
