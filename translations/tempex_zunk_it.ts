<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>CProgressDlg</name>
    <message>
        <source>Abort</source>
        <translation>Interrompi</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
</context>
<context>
    <name>app::CTempex_ZUNKDoc</name>
    <message>
        <source>Month files (*.tpx);;All files (*)</source>
        <translation>File dei mesi (*.tpx);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Senza titolo</translation>
    </message>
    <message>
        <source>%1 already exists. Open it instead of a new month?</source>
        <translation>%1 esiste già. Aprirlo invece di un mese nuovo?</translation>
    </message>
    <message>
        <source>new month %1</source>
        <translation>nuovo mese %1</translation>
    </message>
    <message>
        <source>Keep your month files in %1?
It becomes the save folder (PATH) of every month.</source>
        <translation>Tenere i file dei mesi in %1?
Diventa la cartella di salvataggio (PATH) di ogni mese.</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 esiste già. Sostituirlo?</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Salva con nome</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Salvare le modifiche a %1?</translation>
    </message>
    <message>
        <source>month replaced</source>
        <translation>mese sostituito</translation>
    </message>
    <message>
        <source>justification on %1</source>
        <translation>giustificativo del %1</translation>
    </message>
    <message>
        <source>Import HTML</source>
        <translation>Importa HTML</translation>
    </message>
    <message>
        <source>Cartellino file (*.htm);;All File (*.*)</source>
        <translation>File cartellino (*.htm);;Tutti i file (*.*)</translation>
    </message>
    <message>
        <source>Impostazioni per il login non definite
selezionare Preferences dal menu Edit per editarle</source>
        <translation>Impostazioni per il login non definite
selezionare Preferenze dal menu Modifica per editarle</translation>
    </message>
    <message>
        <source>Import stopped</source>
        <translation>Importazione interrotta</translation>
    </message>
    <message>
        <source>import of %1</source>
        <translation>importazione di %1</translation>
    </message>
    <message>
        <source>No balance was carried in from the previous month: </source>
        <translation>Nessun saldo riportato dal mese precedente: </translation>
    </message>
    <message>
        <source>no balance carried: </source>
        <translation>nessun saldo riportato: </translation>
    </message>
    <message>
        <source>Import cancelled: %1 kept</source>
        <translation>Importazione annullata: %1 conservato</translation>
    </message>
    <message>
        <source>cannot write the fetched page to its temporary file: </source>
        <translation>impossibile scrivere la pagina scaricata nel file temporaneo: </translation>
    </message>
    <message>
        <source>Send Mail To %1 ?</source>
        <translation>Spedire la mail a %1 ?</translation>
    </message>
    <message>
        <source>Sending the pages to %1...</source>
        <translation>Invio delle pagine a %1...</translation>
    </message>
    <message>
        <source>Error Send Mail: </source>
        <translation>Errore nella spedizione della mail: </translation>
    </message>
    <message>
        <source>Mail sent to %1</source>
        <translation>Mail spedita a %1</translation>
    </message>
    <message>
        <source>the balance carried in</source>
        <translation>il saldo riportato</translation>
    </message>
    <message>
        <source>the overtime</source>
        <translation>lo straordinario</translation>
    </message>
    <message>
        <source>the month changed to %1</source>
        <translation>il mese cambiato in %1</translation>
    </message>
    <message>
        <source>the name</source>
        <translation>il nome</translation>
    </message>
    <message>
        <source>typing on %1</source>
        <translation>scrittura del %1</translation>
    </message>
    <message>
        <source>No recovery copy: %1</source>
        <translation>Nessuna copia di recupero: %1</translation>
    </message>
    <message>
        <source>recovered changes</source>
        <translation>modifiche recuperate</translation>
    </message>
    <message>
        <source>typing %1</source>
        <translation>scrittura di %1</translation>
    </message>
    <message>
        <source>typing %1 on %2</source>
        <translation>scrittura di %1 del %2</translation>
    </message>
    <message>
        <source>The month was saved, but %1.</source>
        <translation>Il mese è stato salvato, ma %1.</translation>
    </message>
    <message>
        <source>merge of %1</source>
        <translation>unione di %1</translation>
    </message>
    <message>
        <source>%1 holds your own entries (stamps, justifications or typed times).
Merge the imported month into them, or replace them with it?</source>
        <translation>%1 contiene dati tuoi (timbrature, giustificativi o orari scritti).
Unire il mese importato ai tuoi dati, o sostituirli con esso?</translation>
    </message>
    <message>
        <source>The open month</source>
        <translation>Il mese aperto</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Unisci</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Sostituisci</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>no version %1 in the history of %2</source>
        <translation>nessuna versione %1 nella cronologia di %2</translation>
    </message>
    <message>
        <source>version %1 is not a month file any more</source>
        <translation>la versione %1 non è più un file di mese</translation>
    </message>
    <message>
        <source>Cannot restore: %1.</source>
        <translation>Impossibile ripristinare: %1.</translation>
    </message>
    <message>
        <source>restore of the version of %1</source>
        <translation>ripristino della versione del %1</translation>
    </message>
    <message>
        <source>Merge of %1</source>
        <translation>Unione di %1</translation>
    </message>
</context>
<context>
    <name>app::MonthCheck</name>
    <message>
        <source>none</source>
        <translation>nessuna</translation>
    </message>
    <message>
        <source>the balance carried in (%1) differs from the balance %2 carried out (%3)</source>
        <translation>il saldo riportato (%1) differisce dal saldo finale di %2 (%3)</translation>
    </message>
    <message>
        <source>%1 stamps and no lunch break declared</source>
        <translation>%1 timbrature e nessuna pausa pranzo dichiarata</translation>
    </message>
    <message>
        <source>no justification yet: </source>
        <translation>ancora nessun giustificativo: </translation>
    </message>
    <message>
        <source>the stamps do not pair up into entries and exits: </source>
        <translation>le timbrature non formano coppie di entrata e uscita: </translation>
    </message>
    <message>
        <source>its start and end times</source>
        <translation>l&apos;ora di inizio e di fine</translation>
    </message>
    <message>
        <source>its start time</source>
        <translation>l&apos;ora di inizio</translation>
    </message>
    <message>
        <source>its end time</source>
        <translation>l&apos;ora di fine</translation>
    </message>
    <message>
        <source>laboratory trip without </source>
        <translation>trasferta KTB senza </translation>
    </message>
    <message>
        <source>the month has no name: the forms and the mail need it</source>
        <translation>il mese non ha un nome: i moduli e la mail ne hanno bisogno</translation>
    </message>
    <message>
        <source>%1 missing-stamp justifications: the statement lists %2, the other %3 will not be on it</source>
        <translation>%1 giustificativi di timbratura mancante: la dichiarazione ne elenca %2, gli altri %3 non vi compariranno</translation>
    </message>
    <message>
        <source>%1 &quot;Diversi&quot; justifications: the statement gives the reason of %2, not of the other %3</source>
        <translation>%1 giustificativi &quot;Diversi&quot;: la dichiarazione riporta il motivo di %2, non degli altri %3</translation>
    </message>
    <message>
        <source>The month check still has 1 finding.

Print anyway? (No: look at it first.)</source>
        <translation>Il controllo del mese ha ancora 1 segnalazione.

Stampare comunque? (No: prima guardarla.)</translation>
    </message>
    <message>
        <source>The month check still has %1 findings.

Print anyway? (No: look at them first.)</source>
        <translation>Il controllo del mese ha ancora %1 segnalazioni.

Stampare comunque? (No: prima guardarle.)</translation>
    </message>
    <message>
        <source>The month check still has 1 finding.

Mail the pages anyway? (No: look at it first.)</source>
        <translation>Il controllo del mese ha ancora 1 segnalazione.

Spedire comunque le pagine? (No: prima guardarla.)</translation>
    </message>
    <message>
        <source>The month check still has %1 findings.

Mail the pages anyway? (No: look at them first.)</source>
        <translation>Il controllo del mese ha ancora %1 segnalazioni.

Spedire comunque le pagine? (No: prima guardarle.)</translation>
    </message>
</context>
<context>
    <name>app::MonthImport</name>
    <message>
        <source>server error</source>
        <translation>errore del server</translation>
    </message>
    <message>
        <source>justified on the server</source>
        <translation>giustificato sul server</translation>
    </message>
</context>
<context>
    <name>app::MonthSheet</name>
    <message>
        <source>Missing: this time must be entered</source>
        <translation>Mancante: quest&apos;ora va inserita</translation>
    </message>
    <message>
        <source>Refused: not a valid entry</source>
        <translation>Rifiutato: valore non valido</translation>
    </message>
    <message>
        <source>Needs a justification</source>
        <translation>Richiede un giustificativo</translation>
    </message>
    <message>
        <source>Lunch break declared on a trip day</source>
        <translation>Pausa pranzo dichiarata in un giorno di trasferta</translation>
    </message>
    <message>
        <source>Inconsistent day</source>
        <translation>Giorno incoerente</translation>
    </message>
</context>
<context>
    <name>app::Recovery</name>
    <message>
        <source>The recovery copy of %1 is damaged and was not loaded; it was kept as %2.</source>
        <translation>La copia di recupero di %1 è danneggiata e non è stata caricata; è stata conservata come %2.</translation>
    </message>
    <message>
        <source>a new month</source>
        <translation>un mese nuovo</translation>
    </message>
</context>
<context>
    <name>app::Settings</name>
    <message>
        <source>not an http or https address with a host (like %1)</source>
        <translation>non è un indirizzo http o https con un host (come %1)</translation>
    </message>
    <message>
        <source>no folder %1</source>
        <translation>la cartella %1 non esiste</translation>
    </message>
    <message>
        <source>%1 does not hold %2</source>
        <translation>%1 non contiene %2</translation>
    </message>
    <message>
        <source>the value holds a control character</source>
        <translation>il valore contiene un carattere di controllo</translation>
    </message>
    <message>
        <source>not a mail address (like name@example.org)</source>
        <translation>non è un indirizzo mail (come nome@example.org)</translation>
    </message>
    <message>
        <source>not the base64 text of a 32-byte public key (as tempex-sign public prints it)</source>
        <translation>non è il testo base64 di una chiave pubblica di 32 byte (come la stampa tempex-sign public)</translation>
    </message>
    <message>
        <source>not a look from %1 to %2</source>
        <translation>non è un aspetto da %1 a %2</translation>
    </message>
    <message>
        <source>not a colour 0xBBGGRR (like 0xd8e9ec)</source>
        <translation>non è un colore 0xBBGGRR (come 0xd8e9ec)</translation>
    </message>
    <message>
        <source>not a number of bytes from %1 to %2</source>
        <translation>non è un numero di byte da %1 a %2</translation>
    </message>
</context>
<context>
    <name>app::WebFetch</name>
    <message>
        <source>the server answered &quot;%1&quot;</source>
        <translation>il server ha risposto &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>desktop</name>
    <message>
        <source>The manual is not installed (%1 under share/).</source>
        <translation>Il manuale non è installato (%1 sotto share/).</translation>
    </message>
    <message>
        <source>No program of the desktop opens the manual %1.</source>
        <translation>Nessun programma del desktop apre il manuale %1.</translation>
    </message>
</context>
<context>
    <name>desktop::CMainFrame</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Nuovo</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Apri...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Salva</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Sal&amp;va con nome...</translation>
    </message>
    <message>
        <source>&amp;Import HTML</source>
        <translation>&amp;Importa HTML</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Import &amp;Web</source>
        <translation>Importa dal &amp;Web</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>S&amp;tampa...</translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation>Ante&amp;prima di stampa</translation>
    </message>
    <message>
        <source>P&amp;rint Setup...</source>
        <translation>Imposta&amp;zioni di stampa...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annulla</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Ripeti</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Taglia</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copia</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Incolla</translation>
    </message>
    <message>
        <source>Pr&amp;eferences</source>
        <translation>Pr&amp;eferenze</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Visualizza</translation>
    </message>
    <message>
        <source>&amp;Application Look</source>
        <translation>&amp;Aspetto</translation>
    </message>
    <message>
        <source>Office 200&amp;7</source>
        <translation>Office 200&amp;7</translation>
    </message>
    <message>
        <source>&amp;Grid Color</source>
        <translation>&amp;Colore della griglia</translation>
    </message>
    <message>
        <source>&amp;Year overview</source>
        <translation>&amp;Panoramica dell&apos;anno</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Manuale</translation>
    </message>
    <message>
        <source>&amp;Web Update</source>
        <translation>&amp;Aggiornamento dal web</translation>
    </message>
    <message>
        <source>&amp;About Tempex_ZUNK...</source>
        <translation>&amp;Informazioni su Tempex_ZUNK...</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Barra degli strumenti</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>Barra di &amp;stato</translation>
    </message>
    <message>
        <source>Grid Color</source>
        <translation>Colore della griglia</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;Cronologia...</translation>
    </message>
</context>
<context>
    <name>desktop::CMonthCheckPanel</name>
    <message>
        <source>No name</source>
        <translation>Senza nome</translation>
    </message>
    <message>
        <source>Balance chain</source>
        <translation>Catena dei saldi</translation>
    </message>
    <message>
        <source>Too many missing stamps</source>
        <translation>Troppe timbrature mancanti</translation>
    </message>
    <message>
        <source>Too many &quot;Diversi&quot;</source>
        <translation>Troppi &quot;Diversi&quot;</translation>
    </message>
    <message>
        <source>To justify</source>
        <translation>Da giustificare</translation>
    </message>
    <message>
        <source>Unpaired stamps</source>
        <translation>Timbrature spaiate</translation>
    </message>
    <message>
        <source>Trip times missing</source>
        <translation>Orari di trasferta mancanti</translation>
    </message>
    <message>
        <source>Month check: nothing found</source>
        <translation>Controllo del mese: niente da segnalare</translation>
    </message>
    <message>
        <source>Month check: 1 finding</source>
        <translation>Controllo del mese: 1 segnalazione</translation>
    </message>
    <message>
        <source>Month check: %1 findings</source>
        <translation>Controllo del mese: %1 segnalazioni</translation>
    </message>
    <message>
        <source>Month check</source>
        <translation>Controllo del mese</translation>
    </message>
    <message>
        <source>&amp;Month check</source>
        <translation>Controllo del &amp;mese</translation>
    </message>
    <message>
        <source>Month check findings</source>
        <translation>Segnalazioni del controllo del mese</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Giorno</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>What is wrong</source>
        <translation>Cosa non va</translation>
    </message>
    <message>
        <source>Month check count</source>
        <translation>Numero di segnalazioni</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mese</translation>
    </message>
    <message>
        <source>Nothing found: the month is ready to go out.</source>
        <translation>Niente da segnalare: il mese è pronto per essere consegnato.</translation>
    </message>
</context>
<context>
    <name>desktop::CMonthView</name>
    <message>
        <source>Month sheet</source>
        <translation>Foglio del mese</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
</context>
<context>
    <name>desktop::CTempex_ZUNKApp</name>
    <message>
        <source>An import is still running. Stop it and close the window?</source>
        <translation>Un&apos;importazione è ancora in corso. Interromperla e chiudere la finestra?</translation>
    </message>
    <message>
        <source>Importing... (Escape stops)</source>
        <translation>Importazione... (Esc interrompe)</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Annulla %1</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annulla</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Ripeti %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Ripeti</translation>
    </message>
    <message>
        <source>The command stopped: %1</source>
        <translation>Il comando si è interrotto: %1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Month files (*.tpx);;All files (*)</source>
        <translation>File dei mesi (*.tpx);;Tutti i file (*)</translation>
    </message>
    <message>
        <source>a new month</source>
        <translation>un mese nuovo</translation>
    </message>
    <message>
        <source>Recover the unsaved changes to %1 from %2?</source>
        <translation>Recuperare le modifiche non salvate a %1 del %2?</translation>
    </message>
    <message>
        <source>The month has no file yet, so it has no history.</source>
        <translation>Il mese non ha ancora un file, quindi non ha cronologia.</translation>
    </message>
</context>
<context>
    <name>desktop::CYearOverview</name>
    <message>
        <source>Positive</source>
        <translation>Positivo</translation>
    </message>
    <message>
        <source>Negative</source>
        <translation>Negativo</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>ore</translation>
    </message>
    <message>
        <source>Year overview</source>
        <translation>Panoramica dell&apos;anno</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Anno:</translation>
    </message>
    <message>
        <source>Export chart...</source>
        <translation>Esporta il grafico...</translation>
    </message>
    <message>
        <source>Export table...</source>
        <translation>Esporta la tabella...</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mese</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Worked</source>
        <translation>Lavorato</translation>
    </message>
    <message>
        <source>Other daytime</source>
        <translation>Altre diurne</translation>
    </message>
    <message>
        <source>Trips</source>
        <translation>Trasferte</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Carried in</source>
        <translation>Riportato</translation>
    </message>
    <message>
        <source>Overtime</source>
        <translation>Straordinario</translation>
    </message>
    <message>
        <source>Carried out</source>
        <translation>Saldo finale</translation>
    </message>
    <message>
        <source>To justify</source>
        <translation>Da giustificare</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Segnalazioni</translation>
    </message>
    <message>
        <source>Balance carried out, month by month</source>
        <translation>Saldo finale, mese per mese</translation>
    </message>
    <message>
        <source>The month is being imported</source>
        <translation>Il mese è in importazione</translation>
    </message>
    <message>
        <source>Carried in %1, but the previous month carried out %2</source>
        <translation>Riportato %1, ma il mese precedente chiudeva con %2</translation>
    </message>
    <message>
        <source>What the month check finds in the file; tempex check lists them</source>
        <translation>Ciò che il controllo del mese trova nel file; tempex check le elenca</translation>
    </message>
    <message>
        <source>%1: carried out %2, balance %3</source>
        <translation>%1: saldo finale %2, saldo %3</translation>
    </message>
    <message>
        <source>No month open</source>
        <translation>Nessun mese aperto</translation>
    </message>
    <message>
        <source>%1: no daily balance yet</source>
        <translation>%1: ancora nessun saldo giornaliero</translation>
    </message>
    <message>
        <source>Daily balance, %1</source>
        <translation>Saldo giornaliero, %1</translation>
    </message>
    <message>
        <source>%1 %2 %3
Worked: %4
Flexible: %5
Balance: %6</source>
        <translation>%1 %2 %3
Lavorato: %4
Elasticità: %5
Saldo: %6</translation>
    </message>
    <message>
        <source>
The day&apos;s stamps do not pair up</source>
        <translation>
Le timbrature del giorno non formano coppie</translation>
    </message>
    <message>
        <source>Export chart</source>
        <translation>Esporta il grafico</translation>
    </message>
    <message>
        <source>PNG image (*.png);;SVG image (*.svg)</source>
        <translation>Immagine PNG (*.png);;Immagine SVG (*.svg)</translation>
    </message>
    <message>
        <source>Could not write %1</source>
        <translation>Impossibile scrivere %1</translation>
    </message>
    <message>
        <source>Export table</source>
        <translation>Esporta la tabella</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>File CSV (*.csv)</translation>
    </message>
</context>
<context>
    <name>dialogs::CAboutDlg</name>
    <message>
        <source>Tempex_ZUNK, Version %1.%2.%3.%4</source>
        <translation>Tempex_ZUNK, versione %1.%2.%3.%4</translation>
    </message>
    <message>
        <source>About Tempex_ZUNK</source>
        <translation>Informazioni su Tempex_ZUNK</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>dialogs::CFolderDialog</name>
    <message>
        <source>Browse For Folder</source>
        <translation>Sfoglia per cartelle</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Cartella:</translation>
    </message>
    <message>
        <source>Make New Folder</source>
        <translation>Crea nuova cartella</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Nuova cartella</translation>
    </message>
    <message>
        <source>New Folder (%1)</source>
        <translation>Nuova cartella (%1)</translation>
    </message>
</context>
<context>
    <name>dialogs::CGiustifWindow</name>
    <message>
        <source>Giustifica</source>
        <translation>Giustifica</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ignora</source>
        <translation>Ignora</translation>
    </message>
    <message>
        <source>Termina</source>
        <translation>Termina</translation>
    </message>
    <message>
        <source>Presenza</source>
        <translation>Presenza</translation>
    </message>
    <message>
        <source>in più</source>
        <translation>in più</translation>
    </message>
    <message>
        <source>Elast.</source>
        <translation>Elast.</translation>
    </message>
    <message>
        <source>Assenze</source>
        <translation>Assenze</translation>
    </message>
    <message>
        <source>da Giust.</source>
        <translation>da Giust.</translation>
    </message>
    <message>
        <source>Giustif.</source>
        <translation>Giustif.</translation>
    </message>
    <message>
        <source>Pranzo</source>
        <translation>Pranzo</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Codice30</source>
        <translation>Codice30</translation>
    </message>
    <message>
        <source>Giustifica - %1</source>
        <translation>Giustifica - %1</translation>
    </message>
    <message>
        <source>Giustifica - %1 - the last day to review</source>
        <translation>Giustifica - %1 - l&apos;ultimo giorno da rivedere</translation>
    </message>
    <message>
        <source>Giustifica - %1 - 1 more day to review</source>
        <translation>Giustifica - %1 - ancora 1 giorno da rivedere</translation>
    </message>
    <message>
        <source>Giustifica - %1 - %2 more days to review</source>
        <translation>Giustifica - %1 - ancora %2 giorni da rivedere</translation>
    </message>
</context>
<context>
    <name>dialogs::CHistoryDlg</name>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>No version of %1 is kept yet.</source>
        <translation>Non è ancora conservata nessuna versione di %1.</translation>
    </message>
    <message>
        <source>The versions of %1, newest first. Restore brings one back into the window; Undo takes it back, and Save writes it.</source>
        <translation>Le versioni di %1, dalla più recente. Ripristina ne riporta una nella finestra; Annulla la toglie, e Salva la scrive.</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Ripristina</translation>
    </message>
</context>
<context>
    <name>dialogs::CMergeDlg</name>
    <message>
        <source>You and the attendance server changed these days differently since the last import. Choose for each which side the merged month keeps.</source>
        <translation>Tu e il server presenze avete cambiato questi giorni in modo diverso dall&apos;ultima importazione. Scegli per ciascuno quale versione tiene il mese unito.</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Giorno</translation>
    </message>
    <message>
        <source>Mine</source>
        <translation>Mia</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Base (last import)</source>
        <translation>Base (ultima importazione)</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Tieni</translation>
    </message>
    <message>
        <source>(no earlier import)</source>
        <translation>(nessuna importazione precedente)</translation>
    </message>
    <message>
        <source>Keep mine</source>
        <translation>Tieni la mia</translation>
    </message>
    <message>
        <source>Take the server&apos;s</source>
        <translation>Prendi quella del server</translation>
    </message>
    <message>
        <source>Keep for %1</source>
        <translation>Da tenere per %1</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Unisci</translation>
    </message>
</context>
<context>
    <name>dialogs::CMonthSelDlg</name>
    <message>
        <source>Month Select</source>
        <translation>Selezione del mese</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>dialogs::CPreferences</name>
    <message>
        <source>Selezionare la cartella dove salvare i file</source>
        <translation>Selezionare la cartella dove salvare i file</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Save Folder</source>
        <translation>Cartella di salvataggio</translation>
    </message>
    <message>
        <source>Cognome e Nome</source>
        <translation>Cognome e Nome</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Attendance server address</source>
        <translation>Indirizzo del server presenze</translation>
    </message>
    <message>
        <source>ATTENDANCE_URL: the http or https address Import Web logs in to</source>
        <translation>ATTENDANCE_URL: l&apos;indirizzo http o https a cui accede Importa dal Web</translation>
    </message>
    <message>
        <source>Mail Settings (spedizione foglio Timbrature e Riepilogo)</source>
        <translation>Impostazioni mail (spedizione foglio Timbrature e Riepilogo)</translation>
    </message>
    <message>
        <source>SMPT Server</source>
        <translation>Server SMTP</translation>
    </message>
    <message>
        <source>Mail To (Responsabile Servizio)</source>
        <translation>Mail a (Responsabile Servizio)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>%1: %2.
Nothing was stored: correct the field, or Cancel.</source>
        <translation>%1: %2.
Niente è stato salvato: correggere il campo, o Annulla.</translation>
    </message>
    <message>
        <source>The preferences could not be stored completely in %1.</source>
        <translation>Le preferenze non sono state salvate completamente in %1.</translation>
    </message>
</context>
<context>
    <name>dialogs::HistoryModel</name>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Balance carried out</source>
        <translation>Saldo finale</translation>
    </message>
</context>
<context>
    <name>grid::CGrid</name>
    <message>
        <source>Row %1, column %2</source>
        <translation>Riga %1, colonna %2</translation>
    </message>
</context>
<context>
    <name>update</name>
    <message>
        <source>The UpdatePublicKey setting is not a public key, so no signature can hold.</source>
        <translation>L&apos;impostazione UpdatePublicKey non è una chiave pubblica: nessuna firma può valere.</translation>
    </message>
    <message>
        <source>The signature %1 does not hold for the updater under the UpdatePublicKey setting.</source>
        <translation>La firma %1 non vale per il programma di aggiornamento con l&apos;impostazione UpdatePublicKey.</translation>
    </message>
    <message>
        <source>Copy %1
ERROR </source>
        <translation>Copia %1
ERRORE </translation>
    </message>
    <message>
        <source>The updater&apos;s signature %1 could not be fetched: %2.</source>
        <translation>Impossibile scaricare la firma %1 del programma di aggiornamento: %2.</translation>
    </message>
    <message>
        <source>Error Connecting %1
Error</source>
        <translation>Errore di connessione a %1
Errore</translation>
    </message>
    <message>
        <source>Error to run:
%1 %2
</source>
        <translation>Errore di avvio:
%1 %2
</translation>
    </message>
    <message>
        <source>The update page links no UpdatePgm, and no earlier update left one in the folder.</source>
        <translation>La pagina di aggiornamento non collega nessun UpdatePgm, e nessun aggiornamento precedente ne ha lasciato uno nella cartella.</translation>
    </message>
    <message>
        <source>There is no updater %1.</source>
        <translation>Il programma di aggiornamento %1 non esiste.</translation>
    </message>
    <message>
        <source>The updater %1 cannot be read: %2.</source>
        <translation>Impossibile leggere il programma di aggiornamento %1: %2.</translation>
    </message>
    <message>
        <source>The updater&apos;s signature %1 is missing.</source>
        <translation>Manca la firma %1 del programma di aggiornamento.</translation>
    </message>
    <message>
        <source>The updater&apos;s signature %1 cannot be read: %2.</source>
        <translation>Impossibile leggere la firma %1 del programma di aggiornamento: %2.</translation>
    </message>
    <message>
        <source>The updater %1 could not be started.</source>
        <translation>Impossibile avviare il programma di aggiornamento %1.</translation>
    </message>
    <message>
        <source>Updating %1</source>
        <translation>Aggiornamento di %1</translation>
    </message>
</context>
</TS>
