// The real-time and distribution curve view window: paints the curve model
// through the channel-value painter, from a cached picture of frame, grid
// and curves with the cursors and legend drawn over it; takes the mouse,
// the keys and the view's commands; runs the signal selection and the
// property sheet. The main frame feeds it after every new sample set.
#pragma once

#include "project/SampleMarks.h"
#include "views/curve/CurveMarks.h"
#include "views/curve/CurvePeaks.h"
#include "views/curve/CurveTextBox.h"
#include "views/curve/CurveViewModel.h"
#include "views/curve/CurveWorld.h"
#include "views/shared/CurveEnvelope.h"
#include "views/shared/LiveRepaint.h"
#include "views/shared/PageSetupValues.h"
#include "views/shared/TableSaveTypes.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ChannelPanelFields;
struct PanelText;
struct ExportContext;
class QMenu;
class QPrinter;
class QPaintDevice;
class CChannelPanelPainter;
class CQVBitmap;
class CCursorEditDlg;
class CDlgPlotSignalSelect;
class CPropRealTimeViewSheet;

// Commands of the curve view.
constexpr int ID_DRAW_MODE_NORMAL = 32784;
constexpr int ID_DRAW_MODE_XY = 32785;
constexpr int ID_DRAW_MODE_DISTRIBUTION = 32786;
constexpr int ID_ZOOM_IN_Y = 32806;
constexpr int ID_ZOOM_OUT_Y = 32807;
constexpr int ID_CURVE_PROPERTIES = 32817;
constexpr int ID_AUTO_SCALE = 32818;
constexpr int ID_SINGLE_CURSOR = 32795;
constexpr int ID_DOUBLE_CURSOR = 32796;
constexpr int ID_PEAK_CURSOR = 32797;
constexpr int ID_CURSOR_SYNC = 32888;
constexpr int ID_SELECT_SIGNALS = 32832;
constexpr int ID_EDIT_DATA = 32840;
constexpr int ID_SAVE_DATA_FILE = 32838;
constexpr int ID_COPY_BITMAP = 32839;
constexpr int ID_SAVE_AS_BITMAP = 32846;
constexpr int ID_CURVE_ZOOM_IN_X = 32804;
constexpr int ID_CURVE_ZOOM_OUT_X = 32805;
constexpr int ID_CURSOR_DISPLAY = 32848;
constexpr int ID_CURSOR_FOLLOW = 32927;
constexpr int ID_SELECT_DISTRIBUTION_BATCH = 32849;
constexpr int ID_DISTRIBUTION_MANUAL = 32851;
constexpr int ID_DISTRIBUTION_AUTO = 32852;
constexpr int ID_THEORY_VALUES = 32935;
constexpr int ID_CONFIRM_ZERO_TIME = 34000;
constexpr int ID_SHOW_SAMPLE_MARKS = 32917;
constexpr int ID_NEXT_SAMPLE_MARK = 32918;
constexpr int ID_PREV_SAMPLE_MARK = 32919;
constexpr int ID_TOGGLE_BOOKMARK = 32921;
constexpr int ID_NEXT_BOOKMARK = 32922;
constexpr int ID_PREV_BOOKMARK = 32923;
constexpr int ID_CLEAR_BOOKMARKS = 32925;
constexpr int ID_BOOKMARKS_TO_MARKS = 32926;
constexpr int ID_SAVE_AS_TEXT = 32830;
constexpr int ID_SAVE_AS_EXCEL = 32847;
constexpr int ID_SAVE_AS_MATLAB = 32887;
constexpr int ID_PEAK_LIST = 32946;
constexpr int ID_PEAK_OUTPUT = 32947;
constexpr int ID_CURVE_PRINT = 57607;
constexpr int ID_CURVE_PRINT_PREVIEW = 57609;

// One window's picture on a printed page: its place on the screen and its
// painting on paper, laid out for the size it takes on the page (in units of
// the painter, which scales x and y alike).
struct PrintedPicture {
    QWidget* widget = nullptr;
    std::function<void(QPainter&, const QSize& size)> paint;
};

class CCurveViewWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCurveViews = 8;
    // The three trackers the mouse moves.
    enum TrackerKind { kReadoutTracker, kStatisticsTracker, kPeakListTracker };

    // A new curve view, or nullptr when eight are open already.
    static CCurveViewWidget* Create(QWidget* parent = nullptr);
    // The open curve views in the order they were opened.
    static const std::vector<CCurveViewWidget*>& CurveViews();
    ~CCurveViewWidget() override;
    // Leaves the list of open curve views (its window is closing).
    void Unregister();

    CCurveViewModel& Model() { return m_model; }
    const CCurveViewModel& Model() const { return m_model; }
    CurveWorld& World() { return m_world; }

    // --- what the main frame and the document call ---
    // Takes the program's tables and run flags again.
    void RefreshWorld();
    void InitialUpdate();
    void SyncWithDocument(int first, int pointCount, int windowCount, bool storedData);
    bool LoadCurveData();
    void SetVirtualChannelValues(std::map<int, float> values);
    int AppendRealTimeData(int kind, int count, const float* sampleSet, const float* const* blocks);
    // Draws the points first..last just appended, or repaints.
    void DrawNewPoints(int first, int last);
    // Repaints everything (with erasing: the cached picture is made anew).
    void Invalidate();
    // A run starts: the pages are W samples long and the buffers live.
    void PrepareForSampling(int pageWidth);
    // Fed by a run since its last preparation.
    bool IsLive() const { return m_bLive; }
    void SetHoldFlag(int showTime);
    // The Y axis runs over +- the largest range of the curves' channels.
    void ScaleToChannelRange();
    // A channel's parameters were edited: the view takes the channels'
    // descriptions, units and ranges as they are now, and when the range of
    // its channels changed it is scaled to it.
    void TakeChannelEdit();
    void RevalidateChannels();
    // Hides the peak list and the theory values; a rosette or residual-strain
    // view returns to time curves and is drawn anew.
    void ResetSignalKind();

    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // The view's context menu ("MainView") and the cursor popup ("MainCursor").
    QMenu* BuildContextMenu(QWidget* parent);
    QMenu* BuildCursorMenu(QWidget* parent);

    void OnSignalSelect();
    // "数据编辑": a new value at the single cursor, or zeroing or deleting
    // the samples between the double cursors, in the stored run.
    void OnEditData();
    void ShowPropertySheet();
    // A property sheet's result reaches the view.
    void ApplyGraphAttributes(const CGraphDisplayOptions& options, const RealViewOption& option);

    void SaveLayout(const std::string& file, int index) const;
    void LoadLayout(const std::string& file, int index);

    // --- cursors, marks and bookmarks ---
    // With cursor sync on and other curve views open: they follow the
    // active cursor's stored sample.
    void SyncCursorToOtherViews();
    // Moves the window so that the sample lies in its middle.
    void GoToSample(int sample);
    void OnShowSampleMarks();
    // A mark was added to the project's file: a view showing the marks
    // reads them again, where its window stands.
    void ReloadSampleMarks();
    void OnStepSampleMark(int step);
    void OnToggleBookmark();
    void OnBookmarksToSampleMarks();
    void OnConfirmZeroTime();
    void OnDistributionManual();
    void OnSelectDistributionBatch();
    const CCurveBookmarks& Bookmarks() const { return m_bookmarks; }
    const CSampleMarkList& SampleMarks() const { return m_sampleMarks; }
    bool SampleMarksShown() const { return m_bMarksShown; }
    int CurrentSampleMark() const { return m_nCurrentMark; }

    // --- pictures and the displayed-data file ---
    // The view's own rendering at its size, as the bitmap commands take it.
    bool CaptureBitmap(CQVBitmap& bitmap);
    bool SaveBitmap(const std::string& path);
    void OnSaveAsBitmap();
    void OnCopyToClipboard();
    // The name of a curve in the displayed-data file.
    std::string BuildCurveName(int curve) const;
    // The displayed-data file's text (UTF-8, "\n" line ends).
    std::string DisplayedDataText();
    // Writes it (GBK, CRLF); ".xls" is appended to a name ending in neither
    // ".xls" nor ".txt". 1 written; a file that cannot be made is reported.
    int SaveDisplayedData(std::string path);
    void OnSaveDataFile();

    // --- save-as of the stored run ---
    // The run's exports and the stored sample count, renewed before each save.
    void SetExportContext(const ExportContext* context, int storedCount);
    // The options dialog's preset: the curves' channels or groups.
    TableSavePreset SavePreset(TableSaveKind kind) const;
    // The samples of a data-range choice: all stored, the window, or those
    // under and between the cursors.
    StoredSaveRange SaveRange(int rangeChoice) const;
    // Text, spreadsheet or MATLAB files of the shown signals; 1 written.
    int SaveData(TableSaveKind kind);
    // The options kept for the view's lifetime.
    SaveDataOptions m_SaveOptions;

    // --- the peak list ---
    // Its entries over the active curve, rebuilt when the data change.
    void UpdatePeakList();
    const PeakList& Peaks() const { return m_peaks; }
    void OnPeakList();
    // Writes the list to the chosen folder and title with ".txt"; 1 written,
    // a file that cannot be made is reported.
    int SavePeakFile(const std::string& chosen);
    void OnPeakOutput();

    // The picture the screen shows, at the widget's size.
    QImage RenderImage();
    // What the axes of the last picture were drawn with.
    const ChannelPanelFields& PanelFields() const;
    // The frame's texts (channel label, units, scale labels) of the last picture.
    const std::vector<PanelText>& PaintedTexts() const;
    // The text boxes of the last picture, in the order drawn (cursor
    // read-out, statistics, peak list), each with the lines it shows, and
    // the tracker kind of each.
    const std::vector<FittedTextBox>& PaintedBoxes() const { return m_paintedBoxes; }
    const std::vector<int>& PaintedBoxKinds() const { return m_paintedBoxKinds; }
    // The screen picture, layer over layer: frame, theory values and curves
    // (kept as one cached picture), the cursor following the newest point,
    // cursors, peak markers, legend, on a stored run the bookmarks, sample
    // marks and their notes, and over all of them the read-out box, the
    // statistics box and the peak list; width x height of it is copied to
    // the painter.
    void DrawAll(QPainter& painter, int width, int height);
    // Printing: the view is laid out for the area it takes on the page, in
    // its own units (the painter carries the page's scale, so fonts, boxes
    // and pens keep their proportions to the plot), and back afterwards.
    void SetPrintArea(const QSize& area) { m_PrintArea = area; }
    void ScaleForPrinting(bool toPrinter);
    // The printed picture on white paper: frame, curves, cursors, peak
    // markers, legend and, over them, the read-out box, statistics box and
    // peak list placed as on the screen; no theory values, marks or bookmarks.
    void PrintViewBody(QPainter& painter);
    // The curve views printed by this view's print command: this view alone
    // when its window is maximized (as every tab is), else with the curve
    // views that stand beside it on the screen.
    std::vector<CCurveViewWidget*> ViewsToPrint();
    // Prints the views on one page, arranged as on the screen, with the
    // header and footer of the page setup; 1 on success.
    static int PrintViews(QPrinter& printer, const PageSetupValues& setup,
                          const std::vector<CCurveViewWidget*>& views);
    void OnPrint(bool preview);

    // --- what the owner hands in ---
    std::function<void(CurveWorld&)> fillWorld;
    // The graph defaults file ("defaultGraph.def" of the project or program
    // folder): applied options are saved to it, and a window opened by a
    // window command (openedByCommand true) starts with them.
    std::function<std::string()> defaultsFile;
    std::function<bool()> openedByCommand;
    // The drawing mode changed: the document keeps it.
    std::function<void(int mode)> onModeChanged;
    // A distribution selection set the window length.
    std::function<void(int count)> onDistributionWindow;
    // A selection was made: the frame's keep-view-data flag is cleared.
    std::function<void()> onSelectionChanged;
    std::function<void()> onBuffersChanged;
    // The view took the focus outside a run: the status bar shows its point count.
    std::function<void(int pointCount)> onFocus;
    // Dialog runners; tests answer the dialogs through them.
    std::function<int(CDlgPlotSignalSelect&)> runSignalDialog;
    std::function<int(CPropRealTimeViewSheet&)> runPropertySheet;
    std::function<int(CCursorEditDlg&)> runCursorEditDialog;
    RunSaveOptionsDialogFn runSaveOptionsDialog;
    // The export file question (type 2: bitmap): folder, title, extension; 0 cancelled.
    std::function<int(int type, std::string& folder, std::string& title, std::string& extension)>
        askExportFileName;
    // The displayed-data file's path; empty when cancelled.
    std::function<std::string()> askDataOutputPath;
    // The peak output file's path; empty when cancelled.
    std::function<std::string()> askPeakFilePath;
    // The stored run was edited: count is its new sample count after a
    // deletion, -1 when only values changed.
    std::function<void(int count)> onStoredRunChanged;
    // The cursor moved with sync on: the frame takes the other views and the
    // table views to the absolute sample.
    std::function<void(int absolute)> onCursorSync;
    // The window moves to start at first (the document reloads the view).
    std::function<void(int first)> onMoveWindow;
    // The distribution batch choice: the current batches and the active
    // curve's channel in, the chosen batches out; 0 cancelled.
    std::function<int(std::vector<int>& batches, int channel)> runBatchDialog;
    // The frame's page setup (margins, header and footer).
    std::function<PageSetupValues()> pageSetup;
    // The other windows' pictures (history views) printed with this view's
    // when they stand beside it on the screen.
    std::function<std::vector<PrintedPicture>()> picturesBeside;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    explicit CCurveViewWidget(QWidget* parent);
    // The project's marks into the list, their texts cut to the label's size.
    void ReadSampleMarks();
    // Centres the window on the mark; an index outside the list does nothing.
    void GoToSampleMark(int index);
    void RefreshRunFlags();
    void PrepareFrameStep();
    // The plot in a client of the size, its left margin as the Y scale's fonts need it.
    void LayoutPlot(int clientWidth, int clientHeight);
    void RebuildCache();
    void RebuildEnvelopes();
    void PaintCurves(QPainter& painter);
    void PaintTimeSegment(QPainter& painter, int curve, int fromX, int toX);
    void PaintXY(QPainter& painter);
    void PaintDistribution(QPainter& painter);
    void PaintCursors(QPainter& painter);
    void PaintLegend(QPainter& painter);
    // The peak markers on the active curve, numbered, inside the plot.
    void PaintPeakMarkers(QPainter& painter);
    bool PeakCommandsEnabled() const;
    bool CurvesShown() const;
    void AfterModelChange(bool reload);
    void Repaint();
    // Keeps the channels' ranges as the window takes them.
    void NoteTakenRanges();

    CCurveViewModel m_model;
    CurveWorld m_world;
    std::unique_ptr<CChannelPanelPainter> m_pPainter;
    std::vector<CCurveEnvelope> m_envelopes;
    bool m_bEnvelopesDirty = true;
    QPixmap m_cache;
    bool m_bCacheDirty = true;
    // The Ctrl-drag band.
    QPoint m_bandStart, m_bandEnd;
    bool m_bBand = false;
    bool m_bLive = false;
    // The channels' ranges (by channel id) when the window last took them:
    // a channel edit is told by them, since other paths refresh the world
    // before the edit reaches the window.
    std::vector<float> m_takenFullScales;
    // A live run repaints in steps, never after every set.
    CLiveRepaint m_repaint{this};
    PeakList m_peaks;
    const ExportContext* m_pExportContext = nullptr;
    CCurveBookmarks m_bookmarks;
    CSampleMarkList m_sampleMarks;
    bool m_bMarksShown = false;
    int m_nCurrentMark = 0;
    int m_nExportStoredCount = 0;
    // The layers of the picture named after what they show.
    void DrawTheoryCurves(QPainter& painter);
    void DrawSampleMarks(QPainter& painter);
    void DrawBookmarks(QPainter& painter);
    void DrawSampleMarkNotes(QPainter& painter);
    void DrawDistributionLabels(QPainter& painter);
    // The tabs of marks on the samples above the plot, right its right edge
    // from the sample's x (thrice that on paper), numbered from 1 when asked.
    void DrawMarkTabs(QPainter& painter, const std::vector<int>& samples, const QColor& fill, int right,
                      bool numbered);
    // The font of the boxes and marks: the view's font held at its screen
    // height in pixels, so that a printer's resolution does not grow it.
    QFont PictureFont() const;
    // The picture's area: the widget, or the print area while printing.
    QRect PictureRect() const;
    // Where the read-out, statistics and peak-list boxes stay: inside the plot.
    QRect TextBoxBounds() const;
    // The boxes switched on, in the order they take their places (read-out,
    // statistics, peak list), each with its tracker kind.
    std::vector<TextBoxRequest> TextBoxRequests(std::vector<int>& kinds);
    // The boxes laid out clear of each other and drawn over everything else
    // in the picture; the boxes as painted and their kinds.
    void PaintTextBoxes(QPainter& painter, std::vector<FittedTextBox>& boxes, std::vector<int>& kinds);
    // The stored place (left, top) of a tracker; (0, 0) is its own place.
    std::array<int, 2>& TrackerPlace(int kind);
    // Where a moved tracker's box stands in the picture: its stored place on
    // the screen, carried into the printed plot while printing.
    QPoint TrackerCorner(const std::array<int, 2>& place) const;
    // A point of the screen's picture carried into the printed plot: it keeps
    // its share of the plot's width and height.
    QPoint OnPaper(QPoint screen) const;
    // On paper every box the screen shows stands where the screen shows it,
    // as a share of the plot, in the screen's font, however it came there
    // (dragged, placed by the view or pushed by another box).
    void PutBoxesAsOnScreen(const std::vector<TextBoxRequest>& requests, const std::vector<int>& kinds,
                            std::vector<FittedTextBox>& laid, const QPaintDevice* device) const;
    // The tracker whose box of the last screen picture holds the point, -1 for none.
    int TrackerAt(QPoint point) const;
    // The dragged tracker's box put with its corner at the point, inside the plot.
    void DragTrackerTo(QPoint point);
    std::vector<FittedTextBox> m_paintedBoxes;
    std::vector<int> m_paintedBoxKinds;
    // The sample-mark notes of the screen picture, which the boxes keep clear of.
    std::vector<QRect> m_noteRects;
    // The tracker the mouse drags (-1 none) and the press point in its box.
    int m_nDraggedTracker = -1;
    QPoint m_dragOffset;
    QSize m_PrintArea;
    bool m_bPrinting = false;
    // The plot on the screen while the view is laid out for paper.
    PlotRect m_screenPlot;
};

// The export file question (type 2: bitmap): folder, title, extension; 0 cancelled.
using ExportFileQuestion =
    std::function<int(int type, std::string& folder, std::string& title, std::string& extension)>;
// "另存为位图": asks for the file (the question, or a file dialog without
// one) and saves; a failed save is reported, a written file told to the
// context's reporter when there is one.
void RunSaveAsBitmap(QWidget* parent, const ExportFileQuestion& ask,
                     const std::function<bool(const std::string&)>& save,
                     const ExportContext* context = nullptr);

PrintedPicture CurvePicture(CCurveViewWidget* view);
// Prints the pictures on one page, arranged as on the screen, with the
// header and footer of the page setup; 1 on success.
int PrintViewPictures(QPrinter& printer, const PageSetupValues& setup,
                      const std::vector<PrintedPicture>& views);
// The page's bands and each picture's place on it: page is the printable
// area in device pixels; the pictures are printed as they stand on the screen.
struct CurvePrintLayout;
CurvePrintLayout PreparePrintLayout(const QRect& page, double pixelsPerMm, const PageSetupValues& setup,
                                    const std::vector<PrintedPicture>& views);
// The same on any painter: page is the printable area in device pixels.
void PaintPrintedPage(QPainter& painter, const QRect& page, double pixelsPerMm, const PageSetupValues& setup,
                      const std::vector<PrintedPicture>& views);
// The print or print-preview command over the pictures.
void RunPrintCommand(QWidget* parent, bool preview, const PageSetupValues& setup,
                     const std::vector<PrintedPicture>& views);

// Writes the text with "\r\n" line ends; a file that cannot be made or
// written is reported (error box) and gives false.
bool WriteTextFileCrLf(const std::string& path, const std::string& text);
