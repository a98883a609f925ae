<?xml version="1.0"?>
<!--
  The game XML ("vbgame"): the live match as other scoring and display
  programs read it, made from the webcast document (its options, the
  match's rows and the play nodes the program adds under
  PlayByPlayCstv/plays).

  Every value is outside text: it is only ever copied as text. A missing
  table, row or option gives empty text or 0; a value that is not a number
  counts as 0, so no sum ever fails the transform.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="yes" omit-xml-declaration="yes" encoding="UTF-8"/>

  <xsl:key name="season" match="/Webcast/Database/Tables/Table[@Name='SEASON']/data/row" use="@PLRID"/>
  <xsl:key name="roster" match="/Webcast/Database/Tables/Table[@Name='ROSTERS']/data/row" use="@TMID"/>
  <xsl:key name="periods" match="/Webcast/Database/Tables/Table[@Name='PERIODS']/data/row" use="@TMID"/>
  <xsl:key name="periodtotals" match="/Webcast/Database/Tables/Table[@Name='PERIODTOTALS']/data/row" use="@TMID"/>
  <xsl:key name="team" match="/Webcast/Database/Tables/Table[@Name='TEAMS']/data/row" use="@TMID"/>

  <xsl:variable name="opts" select="/Webcast/Options"/>
  <xsl:variable name="match" select="/Webcast/Database/Tables/Table[@Name='COMPETITIONS']/data/row[1]"/>
  <xsl:variable name="vid" select="string($match/@V_TMID)"/>
  <xsl:variable name="hid" select="string($match/@H_TMID)"/>
  <xsl:variable name="complete" select="string($match/@STATUS) = '0'"/>
  <xsl:variable name="cur" select="string($opts/CurPeriod)"/>

  <xsl:template match="/">
    <vbgame source="Korvex Volleyball" version="{$opts/version}" generated="{$opts/FileGenDate}"
            xmlversion="{$opts/xmlversion}" oc="{$match/@OC}" of="{$match/@OFT}" oe="{$match/@OE}">
      <xsl:call-template name="venue"/>
      <status complete="{substring('NY', 1 + number($complete), 1)}" game="{$cur}">
        <xsl:attribute name="vscore">
          <xsl:call-template name="games-won">
            <xsl:with-param name="side" select="$vid"/>
            <xsl:with-param name="other" select="$hid"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="hscore">
          <xsl:call-template name="games-won">
            <xsl:with-param name="side" select="$hid"/>
            <xsl:with-param name="other" select="$vid"/>
          </xsl:call-template>
        </xsl:attribute>
        <xsl:attribute name="serving"><xsl:value-of select="$opts/CurPoss"/></xsl:attribute>
        <xsl:attribute name="vpoints">
          <xsl:value-of select="number(translate(sum(key('periods', $vid)[@PERIODNUM = $cur][1]/@SCORE), 'Na', '00'))"/>
        </xsl:attribute>
        <xsl:attribute name="hpoints">
          <xsl:value-of select="number(translate(sum(key('periods', $hid)[@PERIODNUM = $cur][1]/@SCORE), 'Na', '00'))"/>
        </xsl:attribute>
      </status>
      <xsl:call-template name="team">
        <xsl:with-param name="vh" select="'V'"/>
        <xsl:with-param name="side" select="$vid"/>
        <xsl:with-param name="other" select="$hid"/>
        <xsl:with-param name="record" select="string($match/@VISITORRECORD)"/>
      </xsl:call-template>
      <xsl:call-template name="team">
        <xsl:with-param name="vh" select="'H'"/>
        <xsl:with-param name="side" select="$hid"/>
        <xsl:with-param name="other" select="$vid"/>
        <xsl:with-param name="record" select="string($match/@HOMERECORD)"/>
      </xsl:call-template>
      <!-- The attributes of the program's "plays" come before its children:
           an attribute added after a child would fail the transform. -->
      <xsl:variable name="plays" select="/Webcast/PlayByPlayCstv/plays[1]"/>
      <plays format="summary">
        <xsl:copy-of select="$plays/@*"/>
        <xsl:copy-of select="$plays/node()"/>
      </plays>
      <xsl:call-template name="breakdowns">
        <xsl:with-param name="vh" select="'V'"/>
        <xsl:with-param name="side" select="$vid"/>
      </xsl:call-template>
      <xsl:call-template name="breakdowns">
        <xsl:with-param name="vh" select="'H'"/>
        <xsl:with-param name="side" select="$hid"/>
      </xsl:call-template>
    </vbgame>
  </xsl:template>

  <xsl:template name="venue">
    <xsl:variable name="vteam" select="key('team', $vid)[1]"/>
    <xsl:variable name="hteam" select="key('team', $hid)[1]"/>
    <xsl:variable name="start" select="substring(normalize-space(substring-after($match/@STARTTIME, 'T')), 1, 5)"/>
    <xsl:variable name="end" select="substring(normalize-space(substring-after($match/@ENDTIME, 'T')), 1, 5)"/>
    <venue gameid="{$match/@CSTV_COMPID}" visid="{$vteam/@ABBREV}" visname="{$vteam/@TEAMSHORT}"
           homeid="{$hteam/@ABBREV}" homename="{$hteam/@TEAMSHORT}">
      <xsl:attribute name="date">
        <xsl:choose>
          <xsl:when test="contains($match/@DATE, 'T')"><xsl:value-of select="substring-before($match/@DATE, 'T')"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$match/@DATE"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:attribute name="location">
        <xsl:value-of select="$match/@CITY"/>
        <xsl:if test="string($match/@CITY) != '' and string($match/@STATE) != ''">, </xsl:if>
        <xsl:value-of select="$match/@STATE"/>
      </xsl:attribute>
      <xsl:attribute name="arena"><xsl:value-of select="$match/@ARENA"/></xsl:attribute>
      <xsl:attribute name="start"><xsl:value-of select="$start"/></xsl:attribute>
      <xsl:attribute name="end"><xsl:value-of select="$end"/></xsl:attribute>
      <xsl:attribute name="duration">
        <xsl:call-template name="duration">
          <xsl:with-param name="start" select="$start"/>
          <xsl:with-param name="end" select="$end"/>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:attribute name="attend"><xsl:value-of select="$match/@ATTENDANCE"/></xsl:attribute>
      <xsl:attribute name="leaguegame"><xsl:value-of select="substring('NY', 1 + number(string($match/@COMPTYPEID) = '3'), 1)"/></xsl:attribute>
      <xsl:attribute name="neutralgame"><xsl:value-of select="substring('NY', 1 + number(string($match/@LOCATION) = 'N'), 1)"/></xsl:attribute>
      <xsl:attribute name="postseason"><xsl:value-of select="substring('NY', 1 + number(string($match/@COMPTYPEID) = '4'), 1)"/></xsl:attribute>
      <officials>
        <official title="1st Referee" name="{$match/@REFEREE1}"/>
        <official title="2nd Referee" name="{$match/@REFEREE2}"/>
      </officials>
      <rules prds="{$opts/prds}" minutes="{$opts/minutes}" minutesot="{$opts/minutesot}" fouls="{$opts/fouls}"
             qh="{$opts/qh}"/>
    </venue>
  </xsl:template>

  <!-- hh:mm from start to end; empty when a time is missing. A match that
       ends after midnight still gives its length. -->
  <xsl:template name="duration">
    <xsl:param name="start"/>
    <xsl:param name="end"/>
    <xsl:variable name="raw" select="60 * substring($end, 1, 2) + substring($end, 4, 2)
                                     - 60 * substring($start, 1, 2) - substring($start, 4, 2)"/>
    <xsl:if test="string-length($start) = 5 and string-length($end) = 5 and $raw = $raw">
      <xsl:variable name="minutes" select="$raw + 1440 * number($raw &lt; 0)"/>
      <xsl:value-of select="concat(format-number(floor($minutes div 60), '00'), ':', format-number($minutes mod 60, '00'))"/>
    </xsl:if>
  </xsl:template>

  <!-- Games a side has won: its games with the higher score; while the
       match goes on, only the games before the current one count. -->
  <xsl:template name="games-won">
    <xsl:param name="side"/>
    <xsl:param name="other"/>
    <xsl:variable name="marks">
      <xsl:for-each select="key('periods', $side)">
        <xsl:variable name="game" select="string(@PERIODNUM)"/>
        <xsl:if test="($complete or number($game) &lt; number($cur))
                      and number(@SCORE) &gt; number(key('periods', $other)[@PERIODNUM = $game][1]/@SCORE)">x</xsl:if>
      </xsl:for-each>
    </xsl:variable>
    <xsl:value-of select="string-length($marks)"/>
  </xsl:template>

  <xsl:template name="pct">
    <xsl:param name="k"/>
    <xsl:param name="e"/>
    <xsl:param name="ta"/>
    <xsl:choose>
      <xsl:when test="$ta = 0">0.000</xsl:when>
      <xsl:otherwise><xsl:value-of select="format-number(($k - $e) div $ta, '#0.000')"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="team">
    <xsl:param name="vh"/>
    <xsl:param name="side"/>
    <xsl:param name="other"/>
    <xsl:param name="record"/>
    <xsl:variable name="t" select="key('team', $side)[1]"/>
    <xsl:variable name="roster" select="key('roster', $side)"/>
    <xsl:variable name="rows" select="key('season', $roster/@PLRID)"/>
    <xsl:variable name="games" select="key('periods', $side)"/>
    <xsl:variable name="won">
      <xsl:call-template name="games-won">
        <xsl:with-param name="side" select="$side"/>
        <xsl:with-param name="other" select="$other"/>
      </xsl:call-template>
    </xsl:variable>
    <team vh="{$vh}" id="{$t/@ABBREV}" name="{$t/@TEAMSHORT}">
      <xsl:attribute name="code">
        <xsl:choose>
          <xsl:when test="starts-with($t/@TEAMCODE, 'RPI')"><xsl:value-of select="substring($t/@TEAMCODE, 4)"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$t/@TEAMCODE"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:attribute name="record"><xsl:value-of select="$record"/></xsl:attribute>
      <linescore>
        <xsl:attribute name="line">
          <xsl:for-each select="$games">
            <xsl:sort select="@PERIODNUM" data-type="number"/>
            <xsl:if test="position() &gt; 1">,</xsl:if>
            <xsl:value-of select="number(translate(sum(@SCORE), 'Na', '00'))"/>
          </xsl:for-each>
        </xsl:attribute>
        <xsl:attribute name="score"><xsl:value-of select="$won"/></xsl:attribute>
        <xsl:for-each select="$games">
          <xsl:sort select="@PERIODNUM" data-type="number"/>
          <linegame game="{@PERIODNUM}" points="{number(translate(sum(@SCORE), 'Na', '00'))}"/>
        </xsl:for-each>
      </linescore>
      <attackbygame>
        <xsl:choose>
          <xsl:when test="string($match/@ENTRYMODE) = '0'">
            <xsl:for-each select="key('periodtotals', $side)">
              <xsl:sort select="@PERIODNUM" data-type="number"/>
              <xsl:variable name="k" select="number(translate(sum(@TEAM_KILLS), 'Na', '00'))"/>
              <xsl:variable name="e" select="number(translate(sum(@TEAM_ERRORS), 'Na', '00'))"/>
              <xsl:variable name="ta" select="$k + $e + number(translate(sum(@TEAM_ATTEMPTS), 'Na', '00'))"/>
              <xsl:call-template name="attackgame">
                <xsl:with-param name="k" select="$k"/>
                <xsl:with-param name="e" select="$e"/>
                <xsl:with-param name="ta" select="$ta"/>
              </xsl:call-template>
            </xsl:for-each>
          </xsl:when>
          <xsl:otherwise>
            <xsl:for-each select="$games">
              <xsl:sort select="@PERIODNUM" data-type="number"/>
              <xsl:variable name="game" select="string(@PERIODNUM)"/>
              <xsl:variable name="g" select="$rows[@PERIODNUM = $game]"/>
              <xsl:variable name="k" select="number(translate(sum($g/@K), 'Na', '00'))"/>
              <xsl:variable name="e" select="number(translate(sum($g/@E), 'Na', '00'))"/>
              <xsl:call-template name="attackgame">
                <xsl:with-param name="k" select="$k"/>
                <xsl:with-param name="e" select="$e"/>
                <xsl:with-param name="ta" select="$k + $e + number(translate(sum($g/@OA), 'Na', '00'))"/>
              </xsl:call-template>
            </xsl:for-each>
          </xsl:otherwise>
        </xsl:choose>
      </attackbygame>
      <totals>
        <xsl:call-template name="groups">
          <xsl:with-param name="rows" select="$rows"/>
        </xsl:call-template>
      </totals>
      <xsl:for-each select="$roster">
        <xsl:sort select="@NUMBER" data-type="number"/>
        <xsl:call-template name="player"/>
      </xsl:for-each>
    </team>
  </xsl:template>

  <xsl:template name="attackgame">
    <xsl:param name="k"/>
    <xsl:param name="e"/>
    <xsl:param name="ta"/>
    <attackgame game="{@PERIODNUM}" k="{$k}" e="{$e}" ta="{$ta}">
      <xsl:attribute name="pct">
        <xsl:call-template name="pct">
          <xsl:with-param name="k" select="$k"/>
          <xsl:with-param name="e" select="$e"/>
          <xsl:with-param name="ta" select="$ta"/>
        </xsl:call-template>
      </xsl:attribute>
    </attackgame>
  </xsl:template>

  <!-- One roster entry (the context node). -->
  <xsl:template name="player">
    <xsl:variable name="rows" select="key('season', @PLRID)"/>
    <xsl:variable name="gp" select="number(translate(sum($rows/@PLAYED), 'Na', '00'))"/>
    <xsl:variable name="started" select="number(translate(sum($rows[@PERIODNUM = 1][1]/@STARTED), 'Na', '00'))"/>
    <player plrid="{@PLRID}" uni="{@NUMBER}" code="{@PLRCODE}">
      <xsl:attribute name="name">
        <xsl:choose>
          <xsl:when test="normalize-space(@FIRSTNAME) = ''"><xsl:value-of select="normalize-space(@LASTNAME)"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="concat(@FIRSTNAME, ' ', @LASTNAME)"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:attribute name="checkname"><xsl:value-of select="translate(@CHECKNAME, ' ', '')"/></xsl:attribute>
      <xsl:if test="number(translate(sum($rows/@INGAME), 'Na', '00')) &gt; 0">
        <xsl:attribute name="oncourt">Y</xsl:attribute>
      </xsl:if>
      <xsl:attribute name="gp"><xsl:value-of select="$gp"/></xsl:attribute>
      <xsl:if test="$started &gt; 0">
        <xsl:attribute name="ms"><xsl:value-of select="$started"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="$gp &gt; 0">
        <xsl:call-template name="groups">
          <xsl:with-param name="rows" select="$rows"/>
          <xsl:with-param name="player" select="true()"/>
        </xsl:call-template>
      </xsl:if>
    </player>
  </xsl:template>

  <!-- The six statistics groups over some SEASON rows: a team's sums, or a
       player's. Their elements and attributes come from the table the
       program's import reads them by: the engine puts them in place of the
       mark below when it loads this stylesheet. Each group element then
       gets its derived figures from "group-extras". -->
  <xsl:template name="groups">
    <xsl:param name="rows"/>
    <xsl:param name="player" select="false()"/>
    <!--@GAME-XML-GROUPS@-->
  </xsl:template>

  <!-- The derived figures of a group, as attributes of its element: the
       attack percentage, total blocks (a player's count each assist whole)
       and points. -->
  <xsl:template name="group-extras">
    <xsl:param name="group"/>
    <xsl:param name="rows"/>
    <xsl:param name="player"/>
    <xsl:variable name="K" select="number(translate(sum($rows/@K), 'Na', '00'))"/>
    <xsl:variable name="SA" select="number(translate(sum($rows/@SA), 'Na', '00'))"/>
    <xsl:variable name="BS" select="number(translate(sum($rows/@BS), 'Na', '00'))"/>
    <xsl:variable name="BA" select="number(translate(sum($rows/@BA), 'Na', '00'))"/>
    <xsl:choose>
      <xsl:when test="$group = 'attack'">
        <xsl:variable name="E" select="number(translate(sum($rows/@E), 'Na', '00'))"/>
        <xsl:variable name="OA" select="number(translate(sum($rows/@OA), 'Na', '00'))"/>
        <xsl:attribute name="pct">
          <xsl:call-template name="pct">
            <xsl:with-param name="k" select="$K"/>
            <xsl:with-param name="e" select="$E"/>
            <xsl:with-param name="ta" select="$K + $E + $OA"/>
          </xsl:call-template>
        </xsl:attribute>
      </xsl:when>
      <xsl:when test="$group = 'block'">
        <xsl:attribute name="tb">
          <xsl:choose>
            <xsl:when test="$player"><xsl:value-of select="$BS + $BA"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="format-number($BS + $BA div 2, '#0.0')"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:when>
      <xsl:when test="$group = 'misc'">
        <xsl:attribute name="pts"><xsl:value-of select="format-number($K + $SA + $BS + $BA div 2, '#0.0')"/></xsl:attribute>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="breakdowns">
    <xsl:param name="vh"/>
    <xsl:param name="side"/>
    <xsl:variable name="rows" select="key('season', key('roster', $side)/@PLRID)"/>
    <breakdowns vh="{$vh}" pts="{number(translate(sum(key('periods', $side)/@SCORE), 'Na', '00'))}">
      <xsl:call-template name="figures">
        <xsl:with-param name="rows" select="$rows"/>
      </xsl:call-template>
      <xsl:for-each select="key('periods', $side)">
        <xsl:sort select="@PERIODNUM" data-type="number"/>
        <xsl:variable name="game" select="string(@PERIODNUM)"/>
        <breakdown game="{$game}" pts="{number(translate(sum(@SCORE), 'Na', '00'))}">
          <xsl:call-template name="figures">
            <xsl:with-param name="rows" select="$rows[@PERIODNUM = $game]"/>
          </xsl:call-template>
        </breakdown>
      </xsl:for-each>
    </breakdowns>
  </xsl:template>

  <!-- The six breakdown figures as attributes of the element being built. -->
  <xsl:template name="figures">
    <xsl:param name="rows"/>
    <xsl:attribute name="kill"><xsl:value-of select="number(translate(sum($rows/@K), 'Na', '00'))"/></xsl:attribute>
    <xsl:attribute name="ace"><xsl:value-of select="number(translate(sum($rows/@SA), 'Na', '00'))"/></xsl:attribute>
    <xsl:attribute name="block">
      <xsl:value-of select="number(translate(sum($rows/@BS), 'Na', '00')) + number(translate(sum($rows/@BA), 'Na', '00')) div 2"/>
    </xsl:attribute>
    <xsl:attribute name="eatk"><xsl:value-of select="number(translate(sum($rows/@E), 'Na', '00'))"/></xsl:attribute>
    <xsl:attribute name="esvc"><xsl:value-of select="number(translate(sum($rows/@SE), 'Na', '00'))"/></xsl:attribute>
    <xsl:attribute name="ebhe"><xsl:value-of select="number(translate(sum($rows/@BHE), 'Na', '00'))"/></xsl:attribute>
  </xsl:template>
</xsl:stylesheet>
