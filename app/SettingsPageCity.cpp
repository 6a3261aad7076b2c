/*
 * Lets the user pick a weather station by group and city, and edit the name and station ID that go
 * with it. The choice itself lives in m_catalogue: a handler passes the user's action to it, then
 * ShowCatalogue brings the label, radio buttons, lists and fields in line with it. Typed text goes
 * straight to the catalogue without a redraw. The dialog calls FillGroupList first and
 * FillFromSettings after it, and later collects the values through CopyTo.
 */
#include "app/SettingsPageCity.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

#include "app/SettingsStyle.h"

namespace nimbrel {

namespace {

constexpr const char* kCityStateHint =
    "This is a friendly name that will be used for your location in your signature.  It's recommended you "
    "change this to your (City, State) or whatever you want to display.";
constexpr const char* kStationIdHint =
    "This is the National Weather Service Station identifier.  This value is automatically inserted for you "
    "but you can override this value if your station ID is not present and Nimbrel will use the new Station "
    "ID.";

// Refills a list only when its items changed, so a choice within the same
// list keeps its scroll position.
void ShowItems(QListWidget* list, const std::vector<std::string>& items, std::int32_t selected) {
    // Without the block, clearing and selecting below would emit currentRowChanged and run the
    // choice handler from inside its own redraw.
    const QSignalBlocker block(list);
    bool same = list->count() == static_cast<int>(items.size());
    // Equal counts are established first, so i is a valid index into both lists; the first
    // differing text ends the loop.
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == ToQt(items[static_cast<std::size_t>(i)]);
    if (!same) {
        list->clear();
        for (const std::string& item : items)
            list->addItem(ToQt(item));
    }
    // A negative row means nothing is chosen: the list is left with no current row, and the
    // highlight is removed separately.
    list->setCurrentRow(selected);
    if (selected < 0)
        list->clearSelection();
    else
        list->scrollToItem(list->item(selected));
}

// Runs a list's handler for every choice the user makes: each change of the
// current row (mouse or keys) and each click on the row already current,
// which changes nothing yet must bring the derived values back. Rows set by
// the program arrive with signals blocked and run nothing.
class EveryChoice final : public QObject {
  public:
    // The list is the QObject parent and deletes this object with itself, so callers keep no
    // pointer.
    EveryChoice(QListWidget* list, std::function<void(int)> handler)
        : QObject(list), m_list(list), m_handler(std::move(handler)) {
        // Mouse presses in an item view arrive at its viewport, not at the list widget.
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                m_handler(row);
        });
        // With row 2 current, a click on row 5 notes 2 at the press and runs the handler through
        // currentRowChanged; here 5 differs from 2, so it does not run twice. A second click on
        // row 5 notes 5, changes no row, and runs the handler here.
        connect(list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (index.row() == m_rowAtPress)
                m_handler(index.row());
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            m_rowAtPress = m_list->currentRow();
        // The press is only observed; passing it on lets the list still select the row.
        return QObject::eventFilter(watched, event);
    }

  private:
    QListWidget* m_list;
    std::function<void(int)> m_handler;
    // Row that was current before the list handled the latest press; -1 matches no clicked row.
    int m_rowAtPress = -1;
};

// Equal text is left alone because setText would move the cursor to the end and drop the undo
// history.
void ShowText(QLineEdit* edit, const std::string& text) {
    const QString shown = ToQt(text);
    if (edit->text() != shown)
        edit->setText(shown);
}

} // namespace

SettingsPageCity::SettingsPageCity(AppContext& ctx, QWidget* parent) : QWidget(parent), m_catalogue(ctx) {
    auto* box = MakeGroupBox("General Settings", this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);

    m_cityLabel = MakeLabel("State and City", box);
    m_cityLabel->setObjectName("CityLabel");
    m_usRadio = new QRadioButton("&US Cities", box);
    m_usRadio->setObjectName("USCountryRadioBut");
    m_usRadio->setChecked(true);
    m_intRadio = new QRadioButton("&International Cities", box);
    m_intRadio->setObjectName("IntRadioBut");
    m_groups = new QListWidget(box);
    m_groups->setObjectName("CityBox1");
    m_stations = new QListWidget(box);
    m_stations->setObjectName("CityBox2");
    m_cityState = new QLineEdit(box);
    m_cityState->setObjectName("CityState");
    m_cityState->setToolTip(kCityStateHint);
    m_stationId = new QLineEdit(box);
    m_stationId->setObjectName("StationID");
    m_stationId->setToolTip(kStationIdHint);

    auto* radios = new QHBoxLayout;
    radios->addWidget(m_usRadio);
    radios->addWidget(m_intRadio);
    radios->addStretch();

    // Long names end in an ellipsis rather than a scroll bar a few pixels wide.
    for (QListWidget* list : {m_groups, m_stations})
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Spare width is shared 2 to 3, subject to the minimum width FitGroupList sets for the groups.
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_groups, 2);
    lists->addWidget(m_stations, 3);

    auto* fields = new QGridLayout;
    QLabel* displayName =
        MakeLabel("&Display Name", box, "Allows you to Edit the Forecast City text that will Display");
    displayName->setBuddy(m_cityState);
    fields->addWidget(displayName, 0, 0);
    fields->addWidget(m_cityState, 0, 1);
    QLabel* station =
        MakeLabel("&Station:", box, "National Weather Service  Meteorological Station Location");
    station->setBuddy(m_stationId);
    fields->addWidget(station, 0, 2);
    fields->addWidget(m_stationId, 0, 3);
    fields->setColumnStretch(1, 3);
    fields->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_cityLabel);
    layout->addLayout(radios);
    layout->addLayout(lists, 1);
    layout->addLayout(fields);

    // The clicked signal comes from the user, not from setChecked, so ShowCatalogue can set the
    // buttons without starting these handlers again.
    connect(m_usRadio, &QRadioButton::clicked, this, [this] { USCountryRadioButClick(); });
    connect(m_intRadio, &QRadioButton::clicked, this, [this] { IntRadioButClick(); });
    new EveryChoice(m_groups, [this](int row) { GroupChosen(row); });
    new EveryChoice(m_stations, [this](int row) { StationChosen(row); });
    // textEdited is silent on setText, so only typing is reported. The catalogue has to hear of
    // it, or the next ShowCatalogue would put its older text back over what was typed.
    connect(m_cityState, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_catalogue.SetCityStateText(FromQt(text)); });
    connect(m_stationId, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_catalogue.SetStationIdText(FromQt(text)); });
}

void SettingsPageCity::FillGroupList() {
    m_catalogue.FillGroupList();
    ShowCatalogue();
}

void SettingsPageCity::FillFromSettings() {
    m_catalogue.FillFromSettings();
    ShowCatalogue();
}

void SettingsPageCity::CopyTo(SettingsForm& form) const {
    m_catalogue.CopyToForm(form);
    // Set after CopyToForm, so what stands in the two fields decides these values.
    form.CityState = FromQt(m_cityState->text());
    form.StationID = FromQt(m_stationId->text());
}

// A radio button already chosen runs nothing when clicked again.
void SettingsPageCity::USCountryRadioButClick() {
    m_catalogue.ChooseInternational(false);
    ShowCatalogue();
}

void SettingsPageCity::IntRadioButClick() {
    m_catalogue.ChooseInternational(true);
    ShowCatalogue();
}

void SettingsPageCity::GroupChosen(int position) {
    if (position < 0)
        return;
    // The catalogue's GroupChosen takes no row, so the selection must be handed over before it.
    m_catalogue.SelectGroup(position);
    m_catalogue.GroupChosen();
    ShowCatalogue();
}

void SettingsPageCity::StationChosen(int position) {
    if (position < 0)
        return;
    m_catalogue.SelectStation(position);
    m_catalogue.StationChosen();
    ShowCatalogue();
}

// The group list is as wide as its longest name; the stations get the rest.
void SettingsPageCity::FitGroupList() {
    // Frame on both sides, the vertical scroll bar and 4 spare pixels are added to the widest
    // item: 120 wide with a 16 pixel bar and a 1 pixel frame gives 120 + 16 + 2 + 4 = 142.
    const int frame = 2 * m_groups->frameWidth();
    const int bar = m_groups->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_groups);
    m_groups->setMinimumWidth(m_groups->sizeHintForColumn(0) + bar + frame + 4);
}

void SettingsPageCity::ShowCatalogue() {
    m_cityLabel->setText(ToQt(m_catalogue.CityLabel()));
    // The lists by what they list; the label above them names both.
    m_groups->setAccessibleName(m_catalogue.International() ? "Country" : "State");
    m_stations->setAccessibleName("City");
    // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair, so a
    // switch to international takes effect only when the second call checks the other button.
    m_usRadio->setChecked(!m_catalogue.International());
    m_intRadio->setChecked(m_catalogue.International());
    ShowItems(m_groups, m_catalogue.Groups(), m_catalogue.GroupIndex());
    // Measures the items just shown, so it has to follow the refill of the groups.
    FitGroupList();
    ShowItems(m_stations, m_catalogue.Stations(), m_catalogue.StationIndex());
    ShowText(m_cityState, m_catalogue.CityStateText());
    ShowText(m_stationId, m_catalogue.StationIdText());
}

} // namespace nimbrel
