<?xml version="1.0"?>
<!--
  The query of the sports-results update: the match's league id, the clock,
  each side's points over all games and the current game, on one line.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:key name="periods" match="/Webcast/Database/Tables/Table[@Name='PERIODS']/data/row" use="@TMID"/>

  <xsl:template match="/">
    <xsl:variable name="opts" select="/Webcast/Options"/>
    <xsl:variable name="match" select="/Webcast/Database/Tables/Table[@Name='COMPETITIONS']/data/row[1]"/>
    <xsl:value-of select="concat('&amp;SRC=2&amp;G_ID=', $match/@LEAGUEID, '&amp;CLK=', $opts/PlayClock,
      '&amp;H_SC=', number(translate(sum(key('periods', string($match/@H_TMID))/@SCORE), 'Na', '00')),
      '&amp;G_SC=', number(translate(sum(key('periods', string($match/@V_TMID))/@SCORE), 'Na', '00')),
      '&amp;PD=', $opts/CurPeriod)"/>
  </xsl:template>
</xsl:stylesheet>
