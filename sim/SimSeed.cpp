/*
 * Builds the files a factory-fresh simulated meter starts with. For each of five languages there
 * is a language text of menu entries followed by that language's product texts, and after them
 * come one user, one normalization and one key text. Every text is a kind letter on its own line,
 * then name and value lines, then "<EOF>", with each line ended by CR LF. Each product's constants
 * get a ninth value so that ConstantsCheckSum gives "55". The German text is padded with help
 * pages until it nearly fills a report, and the normalization values come from the same SimModel
 * constants SimPhysics uses to make its readings.
 */
#include "SimSeed.h"

#include <QStringList>
#include <cmath>

#include "NumberFormat.h"
#include "SimPhysics.h"
#include "SimText.h"

namespace {
// Number pattern handed to Format for the accelerometer terms and Ldk.
const QString kScientific = QStringLiteral("0.000E+00");
const QString kCrLf = QStringLiteral("\r\n");

// Menu texts, one row per text: its tag, then English, Deutsch, Français,
// Español, Português.
struct MenuRow {
  const char* id;
  const char* text[5];
};
// SeedFiles uses the language number as the index into each row's text, so every row must give all
// five languages in the order of kLanguageNames.
const MenuRow kMenu[] = {
    {"$MT001", {"Select Product", "Produkt wählen", "Choisir produit", "Elegir producto", "Escolher produto"}},
    {"$MT002", {"Fill Cell", "Zelle füllen", "Remplir la cellule", "Llenar celda", "Encher célula"}},
    {"$MT003", {"Empty Cell", "Zelle leeren", "Vider la cellule", "Vaciar celda", "Esvaziar célula"}},
    {"$MT004", {"Measuring...", "Messung läuft...", "Mesure en cours...", "Midiendo...", "Medindo..."}},
    {"$MT005", {"Moisture", "Feuchte", "Humidité", "Humedad", "Umidade"}},
    {"$MT006", {"Test Weight", "Hektolitergewicht", "Poids spécifique", "Peso hectolítrico", "Peso hectolitro"}},
    {"$MT007", {"Temperature", "Temperatur", "Température", "Temperatura", "Temperatura"}},
    {"$MT008", {"Battery Low", "Batterie schwach", "Pile faible", "Batería baja", "Bateria fraca"}},
    {"$MT009", {"Replace Batteries", "Batterien wechseln", "Remplacer les piles", "Cambiar pilas", "Trocar pilhas"}},
    {"$MT010", {"Settings", "Einstellungen", "Réglages", "Ajustes", "Configurações"}},
    {"$MT011", {"Language", "Sprache", "Langue", "Idioma", "Idioma"}},
    {"$MT012", {"Units", "Einheiten", "Unités", "Unidades", "Unidades"}},
    {"$MT013", {"Contrast", "Kontrast", "Contraste", "Contraste", "Contraste"}},
    {"$MT014", {"Backlight", "Beleuchtung", "Rétroéclairage", "Retroiluminación", "Luz de fundo"}},
    {"$MT015", {"Auto Off", "Auto-Aus", "Arrêt auto", "Apagado auto", "Desligar auto"}},
    {"$MT016", {"Bias Adjust", "Korrektur", "Correction", "Ajuste de sesgo", "Ajuste de desvio"}},
    {"$MT017", {"Product Info", "Produktinfo", "Info produit", "Info producto", "Info produto"}},
    {"$MT018", {"Calibration Issue", "Kalibrierstand", "Version étalonnage", "Versión calibración", "Versão calibração"}},
    {"$MT019", {"Out of Range High", "Bereich überschritten", "Hors plage haute", "Fuera de rango alto", "Fora da faixa alta"}},
    {"$MT020", {"Out of Range Low", "Bereich unterschritten", "Hors plage basse", "Fuera de rango bajo", "Fora da faixa baixa"}},
    {"$MT021", {"Sample Too Cold", "Probe zu kalt", "Échantillon trop froid", "Muestra muy fría", "Amostra muito fria"}},
    {"$MT022", {"Sample Too Hot", "Probe zu warm", "Échantillon trop chaud", "Muestra muy caliente", "Amostra muito quente"}},
    {"$MT023", {"Level the Meter", "Gerät waagerecht halten", "Mettre l'appareil à niveau", "Nivele el medidor", "Nivele o medidor"}},
    {"$MT024", {"Press Enter", "Enter drücken", "Appuyer sur Entrée", "Pulse Intro", "Pressione Enter"}},
    {"$MT025", {"Home to Cancel", "Home für Abbruch", "Home pour annuler", "Home para cancelar", "Home para cancelar"}},
    {"$MT026", {"Remove Sample", "Probe entnehmen", "Retirer l'échantillon", "Retire la muestra", "Retire a amostra"}},
    {"$MT027", {"Cell Not Empty", "Zelle nicht leer", "Cellule non vide", "Celda no vacía", "Célula não vazia"}},
    {"$MT028", {"Average", "Mittelwert", "Moyenne", "Promedio", "Média"}},
    {"$MT029", {"Clear Average", "Mittelwert löschen", "Effacer la moyenne", "Borrar promedio", "Apagar média"}},
    {"$MT030", {"Result Saved", "Ergebnis gespeichert", "Résultat enregistré", "Resultado guardado", "Resultado salvo"}},
    {"$MT031", {"Memory Full", "Speicher voll", "Mémoire pleine", "Memoria llena", "Memória cheia"}},
    {"$MT032", {"Error", "Fehler", "Erreur", "Error", "Erro"}},
    {"$MT033", {"Service Required", "Service erforderlich", "Entretien requis", "Requiere servicio", "Requer assistência"}},
    {"$MT034", {"Self Test", "Selbsttest", "Autotest", "Autoprueba", "Autoteste"}},
    {"$MT035", {"Self Test Passed", "Selbsttest bestanden", "Autotest réussi", "Autoprueba correcta", "Autoteste aprovado"}},
    {"$MT036", {"Self Test Failed", "Selbsttest fehlerhaft", "Autotest échoué", "Autoprueba fallida", "Autoteste falhou"}},
    {"$MT037", {"Serial Number", "Seriennummer", "Numéro de série", "Número de serie", "Número de série"}},
    {"$MT038", {"Software Version", "Softwareversion", "Version logiciel", "Versión software", "Versão software"}},
    {"$MT039", {"lb/bu", "lb/bu", "lb/bu", "lb/bu", "lb/bu"}},
    {"$MT040", {"kg/hl", "kg/hl", "kg/hl", "kg/hl", "kg/hl"}},
    {"$MT041", {"On", "Ein", "Marche", "Encendido", "Ligado"}},
    {"$MT042", {"Off", "Aus", "Arrêt", "Apagado", "Desligado"}},
    {"$MT043", {"Yes", "Ja", "Oui", "Sí", "Sim"}},
    {"$MT044", {"No", "Nein", "Non", "No", "Não"}},
    {"$MT045", {"Power Off", "Ausschalten", "Éteindre", "Apagar", "Desligar"}},
};

const char* const kLanguageNames[5] = {"English", "Deutsch", "Français", "Español", "Português"};

// Help pages of the German texts; the German language is the large one that
// fills the report almost to its end.
const char* const kGermanHelp[] = {
    "Die Messzelle vollständig mit Körnern füllen und die Oberfläche mit dem Abstreifer glatt streichen.",
    "Das Gerät während der Messung ruhig und waagerecht halten; Erschütterungen verfälschen das Gewicht.",
    "Vor jeder Messreihe die leere Zelle messen, damit die Nullpunkte der Waage stimmen.",
    "Proben aus dem Kühllager zuerst auf Raumtemperatur bringen, sonst weicht die Feuchte ab.",
    "Bei der Meldung Batterie schwach die vier Zellen gemeinsam gegen neue Alkalizellen tauschen.",
    "Die Korrekturwerte gelten nur für das gewählte Produkt und bleiben nach dem Ausschalten erhalten.",
    "Mehrere Messungen derselben Probe mit der Taste Enter zu einem Mittelwert zusammenfassen.",
    "Nach der Messung die Zelle durch Kippen entleeren und Staub mit dem Pinsel entfernen.",
};

// One grain's product data. name is indexed by language, and issue, twBias and mBias go into the
// product text as they stand.
struct GrainRow {
  const char* name[5];
  const char* issue;
  int k[8];  // K1..K8; K9 is chosen so that the checksum is "55"
  const char* twBias;
  const char* mBias;
};
// The row index is the product number. English uses all ten rows and the other languages only the
// first eight.
const GrainRow kGrains[] = {
    {{"Wheat", "Weizen", "Blé", "Trigo", "Trigo"}, "A3", {1184, 2307, 415, 9921, 3310, 1045, 288, 5120}, "0.0", "0.0"},
    {{"Barley", "Gerste", "Orge", "Cebada", "Cevada"}, "B1", {1122, 2418, 377, 9874, 3105, 998, 301, 4870}, "0.0", "-0.3"},
    {{"Corn", "Mais", "Maïs", "Maíz", "Milho"}, "C2", {1390, 2051, 512, 9702, 3566, 1210, 264, 5390}, "0.5", "0.0"},
    {{"Soybeans", "Sojabohnen", "Soja", "Soja", "Soja"}, "A1", {1275, 1984, 466, 9815, 3421, 1102, 317, 5005}, "0.0", "0.2"},
    {{"Oats", "Hafer", "Avoine", "Avena", "Aveia"}, "A2", {1046, 2533, 351, 9950, 2980, 930, 342, 4710}, "-0.4", "0.0"},
    {{"Rye", "Roggen", "Seigle", "Centeno", "Centeio"}, "B2", {1161, 2290, 402, 9893, 3288, 1031, 295, 5080}, "0.0", "0.0"},
    {{"Canola", "Raps", "Colza", "Colza", "Canola"}, "D1", {1330, 1877, 538, 9766, 3650, 1188, 250, 5470}, "0.0", "-1.0"},
    {{"Rice", "Reis", "Riz", "Arroz", "Arroz"}, "A4", {1208, 2155, 433, 9847, 3377, 1077, 279, 5210}, "0.2", "0.0"},
    {{"Sorghum", "Sorghum", "Sorgho", "Sorgo", "Sorgo"}, "A1", {1251, 2104, 447, 9829, 3398, 1090, 283, 5250}, "0.0", "0.0"},
    {{"Sunflower", "Sonnenblumen", "Tournesol", "Girasol", "Girassol"}, "C1", {1415, 1790, 560, 9731, 3702, 1236, 241, 5560}, "0.0", "0.4"},
};

// Zero-pads to four digits, e.g. 415 becomes "0415", so ConstantsCheckSum can split each constant
// into two two-digit halves.
QString Digits4(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

// The constants K1..K9 of a grain, K9 completing the checksum "55".
QStringList Constants(const GrainRow& grain) {
  QStringList k;
  int sum = 0;
  for (int v : grain.k) {
    k << Digits4(v);
    // Adds the two halves the checksum will read: 1184 adds 11 + 84 = 95.
    sum += v / 100 + v % 100;
  }
  const int head = 7;  // K9 = "07xx"
  // Worked for Wheat: the halves of K1..K8 sum to 523, so tail = ((55 - 523 - 7) % 100 + 100) %
  // 100 = 25 and K9 is "0725". The checksum then sees 523 + 7 + 25 = 555, whose last two digits
  // are 55. The double modulo keeps tail in 0..99 when the difference is negative.
  const int tail = ((55 - sum - head) % 100 + 100) % 100;
  k << Digits4(head * 100 + tail);
  return k;
}

// The text of one language file: the kind line, then LngIdx, then $Desc, then each menu pair as
// id=text in the given order, then <EOF>.
QString LanguageText(int lang, const QString& desc, const QList<QPair<QString, QString>>& menu) {
  QString t = QStringLiteral("L") + kCrLf + QStringLiteral("LngIdx=") + QString::number(lang) + kCrLf +
              QStringLiteral("$Desc=") + desc + kCrLf;
  for (const auto& entry : menu) t += entry.first + QLatin1Char('=') + entry.second + kCrLf;
  return t + QStringLiteral("<EOF>") + kCrLf;
}


}  // namespace

QString NormalizationText() {
  using namespace SimModel;
  const auto r = MeterRotation(AccelAngleA, AccelAngleB, AccelAngleC);
  const auto& r0 = r[0];
  const auto& r1 = r[1];
  // AccAa..AccAc are each axis's gain / 1000 times row 0 of R, and AccAd sums 10 * offset times
  // those terms; AccBa..AccBd do the same with row 1. For a noise-free raw count, AccAo * raw_o
  // minus 10 * AccAo * offset_o equals gain_o / 1000 * (1000 / gain_o) * body_o * r0[o] = r0[o] *
  // body_o. Summing over the axes and subtracting AccAd therefore gives row 0 of R applied to the
  // body vector.
  double acc[8] = {};
  for (int o = 0; o < 3; ++o) {
    acc[o] = AccelGain[size_t(o)] * r0[size_t(o)] * 0.001;
    acc[4 + o] = AccelGain[size_t(o)] * r1[size_t(o)] * 0.001;
    acc[3] += 10 * acc[o] * AccelOffset[size_t(o)];
    acc[7] += 10 * acc[4 + o] * AccelOffset[size_t(o)];
  }
  const double r2M = CellResistanceOhm, c2M = CellCapacitancePF;
  const double r5k = Cell5kResistanceOhm, c5k = Cell5kCapacitancePF;
  const auto fixed = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
  // Uses the same rounded volts-to-counts conversion as SimPhysics::cellAdc, so EVo2M and EVo5k
  // match the offsets in the simulated readings before noise.
  const auto evo = [](double volts) { return QString::number(std::lround(CellVoltsToCounts(volts))); };
  QString t = QStringLiteral("N") + kCrLf;
  const char* accNames[8] = {"AccAa", "AccAb", "AccAc", "AccAd", "AccBa", "AccBb", "AccBc", "AccBd"};
  for (int i = 0; i < 8; ++i) t += QString::fromLatin1(accNames[i]) + QStringLiteral(" = ") + Format(acc[i], kScientific) + kCrLf;
  t += QStringLiteral("Ldk = ") + Format(LoadCellGramsPerRatio, kScientific) + kCrLf;
  t += QStringLiteral("LdECW = ") + fixed(LoadCellEmptyRatio, 5) + kCrLf;
  // The biases are the negated offsets. The cell reads 0.4 below ambient, so adding TBias = 0.4
  // gives the ambient back; TuBias works the same way and is -3.2.
  t += QStringLiteral("TBias = ") + fixed(-CellTempOffset, 1) + kCrLf;
  t += QStringLiteral("TuBias = ") + fixed(-UnitTempOffset, 1) + kCrLf;
  // The cell's resistance in parallel with the circuit's, its capacitance plus the circuit's.
  const auto parallel = [](double r, double other) { return r * other / (r + other); };
  t += QStringLiteral("Ru0_2M = ") + fixed(parallel(r2M, Ru0Parallel2M), 3) + kCrLf;
  t += QStringLiteral("Cu0_2M = ") + fixed(c2M + Cu0Added, 3) + kCrLf;
  t += QStringLiteral("Ru1_2M = ") + fixed(parallel(r2M, Ru1Parallel2M), 3) + kCrLf;
  t += QStringLiteral("Cu1_2M = ") + fixed(c2M + Cu1Added2M, 3) + kCrLf;
  t += QStringLiteral("Ru0_5k = ") + fixed(parallel(r5k, Ru0Parallel5k), 3) + kCrLf;
  t += QStringLiteral("Cu0_5k = ") + fixed(c5k + Cu0Added, 3) + kCrLf;
  t += QStringLiteral("Ru3_5k = ") + fixed(parallel(r5k, Ru3Parallel5k), 3) + kCrLf;
  t += QStringLiteral("Cu3_5k = ") + fixed(c5k + Cu3Added5k, 3) + kCrLf;
  // Written with five decimals, e.g. Gain2M 1.2 as "1.20000".
  t += QStringLiteral("Ek2M = ") + fixed(Gain2M, 5) + kCrLf;
  t += QStringLiteral("Ek5k = ") + fixed(Gain5k, 5) + kCrLf;
  t += QStringLiteral("EVo2M = ") + evo(OffsetVolts2M) + kCrLf;
  t += QStringLiteral("EVo5k = ") + evo(OffsetVolts5k) + kCrLf;
  return t + QStringLiteral("<EOF>") + kCrLf;
}

QString ConstantsCheckSum(const QStringList& constants) {
  int sum = 0;
  for (const QString& k : constants) {
    // left(2) and right(2) are the halves of a four-digit constant. Text that is not a number adds
    // 0, since QString::toInt returns 0 when it fails.
    sum += k.left(2).toInt() + k.right(2).toInt();
  }
  // The four leading zeros make the text at least two characters long. A sum of 7 gives "00007"
  // and so "07"; a sum of 555 gives "55".
  const QString text = QStringLiteral("0000") + QString::number(qint16(sum));
  return text.right(2);
}

QString ProductText(int prod, int lang, const QString& name, const QString& issue, const QStringList& k,
                    const QString& twBias, const QString& mBias, int jmpMax, int jmpMin) {
  QString t = QStringLiteral("P") + kCrLf;
  t += QStringLiteral("PrdIdx=") + QString::number(prod) + kCrLf;
  t += QStringLiteral("LngIdx=") + QString::number(lang) + kCrLf;
  t += QStringLiteral("$Name=") + name + kCrLf;
  t += QStringLiteral("Issue=") + issue + kCrLf;
  // QStringList::value yields an empty string for a missing index, so fewer than nine constants
  // still give nine K lines, with the last ones empty.
  for (int i = 0; i < 9; ++i) t += QStringLiteral("K%1=").arg(i + 1) + k.value(i) + kCrLf;
  t += QStringLiteral("TWBias=") + twBias + kCrLf;
  t += QStringLiteral("MBias=") + mBias + kCrLf;
  t += QStringLiteral("JmpMax=") + QString::number(jmpMax) + kCrLf;
  t += QStringLiteral("JmpMin=") + QString::number(jmpMin) + kCrLf;
  return t + QStringLiteral("<EOF>") + kCrLf;
}

QString KeyText(const QString& amsn, const QString& model) {
  QString t = QStringLiteral("K") + kCrLf + QStringLiteral("AMSN=") + amsn + kCrLf;
  // An empty model leaves the Model line out; the AMSN line is always written.
  if (!model.isEmpty()) t += QStringLiteral("Model=") + model + kCrLf;
  return t + QStringLiteral("<EOF>") + kCrLf;
}

QList<SeedFile> SeedFiles() {
  QList<SeedFile> files;
  for (int lang = 0; lang < 5; ++lang) {
    QList<QPair<QString, QString>> menu;
    for (const MenuRow& row : kMenu) menu.append({QString::fromLatin1(row.id), QString::fromUtf8(row.text[lang])});
    const QString desc = QString::fromUtf8(kLanguageNames[lang]);
    if (lang == 1) {
      // Help pages until the file nearly fills the report.
      for (int page = 0;; ++page) {
        const QString help = QString::fromUtf8(kGermanHelp[page % std::size(kGermanHelp)]);
        auto more = menu;
        more.append({QStringLiteral("$MTH%1").arg(page + 1, 2, 10, QLatin1Char('0')), help});
        if (ReportTextSize(LanguageText(lang, desc, more)) > MaxLanguageTextBytes - 64) break;
        menu = more;
      }
    }
    // The language file takes product number 0.
    files.append({QStringLiteral("L"), lang, 0, LanguageText(lang, desc, menu)});

    // Products 0..7 in every language; English also holds 8 and 9, and links
    // Wheat (0) upwards to Rye (5) as an auto-ranging example.
    const int products = lang == 0 ? 10 : 8;
    for (int prod = 0; prod < products; ++prod) {
      const GrainRow& g = kGrains[prod];
      // Apart from these two English cases, JmpMax and JmpMin are the product's own number.
      const int jmpMax = (lang == 0 && prod == 0) ? 5 : prod;
      const int jmpMin = (lang == 0 && prod == 5) ? 0 : prod;
      files.append({QStringLiteral("P"), lang, prod,
                    ProductText(prod, lang, QString::fromUtf8(g.name[lang]), QString::fromLatin1(g.issue), Constants(g),
                                QString::fromLatin1(g.twBias), QString::fromLatin1(g.mBias), jmpMax, jmpMin)});
    }
  }
  // The user, normalization and key files come once, after all language and product files, with
  // lang and prod 0.
  files.append({QStringLiteral("U"), 0, 0,
                QStringLiteral("U\r\nOwner=Prairie Grain Co-op\r\nSite=Elevator 3\r\nUnits=0\r\nAutoOff=5\r\n"
                               "Contrast=7\r\nAverageCount=3\r\n<EOF>\r\n")});
  files.append({QStringLiteral("N"), 0, 0, NormalizationText()});
  files.append({QStringLiteral("K"), 0, 0, KeyText(QStringLiteral("Q52817-3000-10472"), QStringLiteral("Tessik GM-2"))});
  return files;
}
